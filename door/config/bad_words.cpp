#include "door/config/bad_words.h"

#include <algorithm>
#include <cstring>

#include "door/config/keyword_file.h"
#include "door/config/settings.h"

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCaseAt(std::string_view text, std::size_t pos, std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (FoldAscii(text[pos + i]) != FoldAscii(word[i]))
      return false;
  }
  return true;
}

// The first occurrence of word at or after from that is not followed by a letter.
std::size_t FindBadWord(std::string_view text, std::string_view word, std::size_t from) {
  std::size_t pos = from;
  while (pos + word.size() <= text.size()) {
    if (!EqualsIgnoringCaseAt(text, pos, word)) {
      ++pos;
      continue;
    }
    std::size_t after = pos + word.size();
    if (after < text.size() && IsAsciiLetter(text[after])) {
      pos = after;  // the start of a longer word: search on behind it
      continue;
    }
    return pos;
  }
  return std::string_view::npos;
}

}  // namespace

void ReplaceBadWord(std::string& working, std::string_view badWord, std::string_view replacement) {
  if (badWord.empty())
    return;
  const std::string stars(badWord.size(), '*');
  std::string_view inserted = replacement.empty() ? std::string_view(stars) : replacement;
  std::size_t from = 0;
  while (from < working.size()) {
    std::size_t match = FindBadWord(working, badWord, from);
    if (match == std::string_view::npos)
      break;
    working.replace(match, badWord.size(), inserted);
    if (working.size() > kWorkingTextLength)
      working.resize(kWorkingTextLength);
    from = match + inserted.size();
  }
}

bool FilterBadWordsWithFile(const std::string& badWordsFileName, char* text,
                            std::string* unreadable) {
  const std::string original(text, strnlen(text, kFilteredTextLength));
  std::string working = original;
  ReadKeywordFile(
      badWordsFileName,
      [&](const char* word, const char* replacement) {
        ReplaceBadWord(working, word, replacement);
      },
      unreadable);
  // What is stored is the first 76 characters: a change only after them changes nothing.
  working.resize(std::min(working.size(), kFilteredTextLength));
  if (working == original)
    return false;
  const std::size_t length = working.size();
  std::memcpy(text, working.data(), length);
  text[length] = '\0';
  return true;
}

bool FilterBadWords(const Settings& settings, char* text, std::string* unreadable) {
  return FilterBadWordsWithFile(settings.BADWORDSFILENAME, text, unreadable);
}
