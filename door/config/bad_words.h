#pragma once
// The bad-words filter run on every oneliner a caller enters.
//
// Each line of the bad-words file (BADWORDSFILENAME, read with ReadKeywordFile) is a bad word
// and an optional replacement. Every occurrence of the word, found ignoring case, is replaced by
// the replacement, or by one "*" per character of the word when there is none. An occurrence
// followed by a letter is part of a longer word and stays; one at the end of a longer word is
// replaced. The lines are applied in file order, each on the result of the ones before.

#include <cstddef>
#include <string>
#include <string_view>

#include "door/config/settings.h"

// Longest stored oneliner, and bound of the text while the filter works on it.
constexpr std::size_t kFilteredTextLength = 76;
constexpr std::size_t kWorkingTextLength = 155;

// text: a oneliner of at most 76 characters in a buffer of at least 77 bytes, changed in place;
// the result is cut after 76 characters. True when the filter changed it; false, and the text
// untouched, when nothing matched, when every change lay after character 76, or when the
// bad-words file cannot be read. *unreadable (when given) says what is wrong with a list that is
// there but cannot be read ("is a folder"); it stays empty when the list was read or is missing.
bool FilterBadWords(const Settings& settings, char* text,
                    std::string* unreadable = nullptr);  // with its BADWORDSFILENAME
bool FilterBadWordsWithFile(const std::string& badWordsFileName, char* text,
                            std::string* unreadable = nullptr);

// One line of the list applied to the working text. The search goes on after each inserted
// text, so a replacement that holds its own bad word is not replaced again; the working text is
// kept to kWorkingTextLength characters.
void ReplaceBadWord(std::string& working, std::string_view badWord, std::string_view replacement);
