#include "door/downloads/transfer_command.h"

namespace {

void ReplaceFirst(std::string& text, std::string_view placeholder, std::string_view value) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

std::optional<std::string> FillTransferCommand(std::string_view commandLine,
                                               const TransferConnection& connection,
                                               std::string_view fileName) {
  std::string command(commandLine);
  // Unsigned as the values are written; the port of a local call (-1) is never used.
  const unsigned port = static_cast<unsigned>(connection.port);
  ReplaceFirst(command, "*C", std::to_string(port + 1));
  ReplaceFirst(command, "*P", std::to_string(port));
  ReplaceFirst(command, "*N", std::to_string(connection.node));
  ReplaceFirst(command, "*B", std::to_string(connection.bps));
  if (command.find("*F") == std::string::npos) {
    return std::nullopt;
  }
  ReplaceFirst(command, "*F", fileName);
  return command;
}

TransferArguments SplitTransferCommand(std::string_view command) {
  TransferArguments result;
  std::size_t blank = command.find(' ');
  result.words.emplace_back(command.substr(0, blank));
  while (blank != std::string_view::npos) {
    const std::size_t start = blank + 1;
    if (static_cast<int>(result.words.size()) == kMaxTransferArguments) {
      result.limitReached = true;
      result.words.emplace_back(command.substr(start));
      break;
    }
    blank = command.find(' ', start);
    result.words.emplace_back(command.substr(
        start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
  }
  return result;
}
