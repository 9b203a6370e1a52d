#include "ftn/echo_text.h"

void SplitEchoText(std::string_view text, std::vector<std::string>& kludges, std::string& body) {
  kludges.clear();
  std::size_t end = text.find('\0');
  if (end != std::string_view::npos)
    text = text.substr(0, end);
  std::size_t at = 0;
  while (at < text.size() && text[at] == '\x01') {
    std::size_t lineEnd = text.find_first_of("\r\n", at);
    if (lineEnd == std::string_view::npos)
      lineEnd = text.size();
    kludges.emplace_back(text.substr(at + 1, lineEnd - at - 1));
    at = lineEnd;
    if (at < text.size() && text[at] == '\r')
      ++at;
    if (at < text.size() && text[at] == '\n')
      ++at;
  }
  body.assign(text.substr(at));
}

std::string JoinEchoText(const std::vector<std::string>& kludges, std::string_view body) {
  std::string text;
  for (const std::string& kludge : kludges) {
    text += '\x01';
    for (char c : kludge) {
      if (c != '\0' && c != '\r' && c != '\n')
        text += c;
    }
    text += '\r';
  }
  for (char c : body) {
    if (c != '\0')
      text += c;
  }
  return text;
}
