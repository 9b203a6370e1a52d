#pragma once
// Reading a whole text file that a sysop put in place (configuration, lists, screens): the
// name may stand for anything, so a folder, a FIFO or a device never blocks or aborts the
// reader; each is told apart from a file that is simply missing.

#include <string>

enum class WholeFileRead {
  kRead,        // the text holds the whole file
  kMissing,     // no such file
  kUnreadable,  // there is something, but not a regular file that could be read to its end
};

// Reads path to its end into text. The open never waits (a FIFO with no writer, a device), and
// only a regular file is read. With kUnreadable, *why (when given) says what was wrong, e.g.
// "is a folder" or "could not be read (Input/output error)"; text is then empty.
WholeFileRead ReadWholeFile(const std::string& path, std::string& text, std::string* why = nullptr);
