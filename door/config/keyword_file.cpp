#include "door/config/keyword_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "datastore/file_names.h"

namespace {

constexpr std::size_t kMaxLineLength = 128;
constexpr std::size_t kMaxWordLength = 32;

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void ParseLine(std::string_view line, const KeywordLineHandler& handler) {
  std::size_t end = line.find_first_of("\n\r;");
  if (end != std::string_view::npos)
    line = line.substr(0, end);

  std::size_t pos = 0;
  while (pos < line.size() && IsWhiteSpace(line[pos]))
    ++pos;
  if (pos == line.size())
    return;

  std::size_t wordEnd = pos;
  while (wordEnd < line.size() && !IsWhiteSpace(line[wordEnd]))
    ++wordEnd;
  std::string word(line.substr(pos, std::min(wordEnd - pos, kMaxWordLength)));

  std::size_t restStart = wordEnd;
  while (restStart < line.size() && IsWhiteSpace(line[restStart]))
    ++restStart;
  std::size_t restEnd = line.size();
  while (restEnd > restStart && IsWhiteSpace(line[restEnd - 1]))
    --restEnd;
  std::string rest(line.substr(restStart, restEnd - restStart));

  handler(word.c_str(), rest.c_str());
}

}  // namespace

void ParseKeywordText(std::string_view text, const KeywordLineHandler& handler) {
  std::size_t eof = text.find('\x1a');
  if (eof != std::string_view::npos)
    text = text.substr(0, eof);

  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t newline = text.find('\n', start);
    std::size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
    for (std::size_t piece = start; piece < lineEnd; piece += kMaxLineLength)
      ParseLine(text.substr(piece, std::min(kMaxLineLength, lineEnd - piece)), handler);
    start = lineEnd + 1;
  }
}

bool ReadKeywordFile(const std::string& fileName, const KeywordLineHandler& handler) {
  std::ifstream in(ResolveFileName(fileName), std::ios::binary);
  if (!in)
    return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ParseKeywordText(text, handler);
  return true;
}
