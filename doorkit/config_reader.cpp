#include "doorkit/config_reader.h"

#include <fstream>
#include <iterator>

#include "datastore/file_names.h"

namespace {

constexpr std::size_t kMaxLineLength = 256;
constexpr std::size_t kMaxKeywordLength = 32;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

char ToUpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void ParseLine(std::string_view line, const ConfigLineHandler& handler) {
  std::size_t end = line.find_first_of("\r\n;");
  if (end != std::string_view::npos)
    line = line.substr(0, end);

  std::size_t pos = 0;
  while (pos < line.size() && IsBlank(line[pos]))
    ++pos;
  if (pos == line.size())
    return;

  std::size_t keywordEnd = pos;
  while (keywordEnd < line.size() && !IsBlank(line[keywordEnd]))
    ++keywordEnd;
  std::string keyword(line.substr(pos, std::min(keywordEnd - pos, kMaxKeywordLength)));
  for (char& c : keyword)
    c = ToUpperAscii(c);

  std::size_t valueStart = keywordEnd;
  while (valueStart < line.size() && IsBlank(line[valueStart]))
    ++valueStart;
  std::size_t valueEnd = line.size();
  while (valueEnd > valueStart && IsBlank(line[valueEnd - 1]))
    --valueEnd;
  std::string value(line.substr(valueStart, valueEnd - valueStart));

  handler(keyword.c_str(), value.c_str());
}

}  // namespace

void ParseConfigText(std::string_view text, const ConfigLineHandler& handler) {
  std::size_t eof = text.find('\x1a');
  if (eof != std::string_view::npos)
    text = text.substr(0, eof);

  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t newline = text.find('\n', start);
    std::size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
    // An over-long line is read in pieces of 256 characters, each a line of its own.
    for (std::size_t piece = start; piece < lineEnd; piece += kMaxLineLength) {
      ParseLine(text.substr(piece, std::min(kMaxLineLength, lineEnd - piece)), handler);
    }
    start = lineEnd + 1;
  }
}

bool ReadConfigFile(const std::string& fileName, const ConfigLineHandler& handler) {
  std::ifstream in(ResolveFileName(fileName), std::ios::binary);
  if (!in)
    return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ParseConfigText(text, handler);
  return true;
}
