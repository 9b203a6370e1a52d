#pragma once
// Reader of keyword files: the door's configuration file, shared by the kit and the door, and
// the door's own lists (bad words), which cut their lines by slightly different rules.
//
// Configuration file: a line ends at the first CR, LF or ';' (the rest is a comment) and holds
// at most 256 characters; a longer line is read as several. Leading blanks and tabs are skipped
// and an empty line is ignored. The keyword runs to the next blank or tab, counts with its
// first 32 characters and is handed over in upper case; the value is the rest of the line after
// the blanks and tabs that follow the keyword, without trailing blanks and tabs, and may be
// empty. A DOS end-of-file byte (0x1A) ends the text.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Called once for every non-empty line, in file order, with zero-terminated texts.
using ConfigLineHandler = std::function<void(const char* keyword, const char* value)>;

// How a keyword file cuts its lines.
struct KeywordLineRules {
  std::size_t maxLineLength = 256;  // a longer line is read as several
  std::size_t maxKeywordLength = 32;
  bool anyWhiteSpace = false;  // white space is blank and tab only, or every C white space
  bool upperCaseKeyword = true;
};

void ParseKeywordLines(std::string_view text, const KeywordLineRules& rules,
                       const ConfigLineHandler& handler);

// Reads the named file (resolved ignoring ASCII case when the exact name is missing) and parses
// it. False when the file is missing or cannot be read whole (a folder, a FIFO, a read error);
// the handler is then never called, and *why (when given) says what was wrong with a file that
// is there but unreadable ("is a folder"), and stays empty for a missing one.
bool ReadKeywordLines(const std::string& fileName, const KeywordLineRules& rules,
                      const ConfigLineHandler& handler, std::string* why = nullptr);

// The configuration file's rules.
void ParseConfigText(std::string_view text, const ConfigLineHandler& handler);
bool ReadConfigFile(const std::string& fileName, const ConfigLineHandler& handler,
                    std::string* why = nullptr);
