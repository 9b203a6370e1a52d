#pragma once
// The command line of a transfer program: its placeholders filled in and split into the
// program and its arguments. No shell sees it, so nothing in it is interpreted.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The connection as the placeholders give it: port 0 for the first serial port (-1 when there
// is none), the node number and the speed in bps.
struct TransferConnection {
  int port = -1;
  unsigned node = 1;
  std::uint32_t bps = 0;
};

// commandLine with the first "*C" (port + 1), "*P" (port), "*N" (node) and "*B" (bps) replaced
// by their decimal values, in that order, then the first "*F" by fileName. Only upper-case
// placeholders count and later ones stay as they are. Nothing when there is no "*F".
std::optional<std::string> FillTransferCommand(std::string_view commandLine,
                                               const TransferConnection& connection,
                                               std::string_view fileName);

// At most this many arguments follow the program.
inline constexpr int kMaxTransferArguments = 20;

struct TransferArguments {
  // The program, then its arguments.
  std::vector<std::string> words;
  // The limit was reached: the last argument holds the rest of the text, blanks and all.
  bool limitReached = false;
};

// Splits at single blanks: the program is the text before the first one, and each later blank
// ends one argument, so two blanks in a row give an empty argument and a trailing blank an
// empty last one.
TransferArguments SplitTransferCommand(std::string_view command);
