/*
 * Decides, one character at a time, what a template position stores: the typed character, a
 * case-changed form of it, or 0 for a refusal. ApplyTemplate drops unprintable bytes first, then
 * picks the rule by template character; the helpers know ASCII letters and digits only, whatever
 * the locale.
 */
#include "doorkit/edit_template.h"

namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A character that can be shown: blank and above, not DEL, not 255.
bool IsPrintable(char c) {
  // Where char is signed, a byte such as 0xE9 is negative and would fail the 0x20 test without
  // this cast.
  auto b = static_cast<unsigned char>(c);
  return b >= 0x20 && b != 0x7F && b != 0xFF;
}

}  // namespace

char ApplyTemplate(char t, char c, char previous) {
  if (!IsPrintable(c))
    return 0;
  switch (t) {
    case '#':
      return IsDigit(c) ? c : 0;
    case '%':
      return IsDigit(c) || c == ' ' ? c : 0;
    case '?':
    case '*':
      return c;
    case 'A':
      return IsLetter(c) || c == ' ' ? c : 0;
    case 'U':
      return IsLetter(c) || c == ' ' ? Upper(c) : 0;
    case 'L':
      return IsLetter(c) || c == ' ' ? Lower(c) : 0;
    case 'M': {
      if (!IsLetter(c) && c != ' ')
        return 0;
      // Typing "ann lee" gives "Ann Lee": 'a' sees previous 0, 'l' sees the blank.
      bool wordStart =
          previous == 0 || previous == ' ' || previous == '.' || previous == ',' || previous == '-';
      return wordStart ? Upper(c) : Lower(c);
    }
    case 'C':
      return IsLetter(c) || c == ' ' || c == '*' || c == ',' || c == '.' || c == '?' ? Upper(c) : 0;
    case 'X':
      return IsLetter(c) || IsDigit(c) || c == ' ' ? c : 0;
    default:
      return 0;
  }
}
