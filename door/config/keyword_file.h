#pragma once
// Reader of the door's own keyword files (the bad-words list): one word and the rest of the line.
//
// A line ends at the first LF, CR or ';' (the rest is a comment) and holds at most 128
// characters; a longer line is read as several. Leading white space is skipped and an empty line
// is ignored. The word runs to the next white space and counts with its first 32 characters, as
// written; the rest is what follows the white space after it, without trailing white space, and
// may be empty. LF and CR LF line ends are both read; a DOS end-of-file byte (0x1A) ends the
// text.

#include <functional>
#include <string>
#include <string_view>

// Called once for every non-empty line, in file order, with zero-terminated texts.
using KeywordLineHandler = std::function<void(const char* word, const char* rest)>;

void ParseKeywordText(std::string_view text, const KeywordLineHandler& handler);

// Reads the named file (its name resolved ignoring ASCII case when the exact one is missing).
// False when it is missing or cannot be read whole; the handler is then never called, and *why
// (when given) says what is wrong with a file that is there but unreadable ("is a folder").
bool ReadKeywordFile(const std::string& fileName, const KeywordLineHandler& handler,
                     std::string* why = nullptr);
