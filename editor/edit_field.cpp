#include "editor/edit_field.h"

namespace {

bool IsLetter(int key) {
  return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
}
bool IsDigit(int key) {
  return key >= '0' && key <= '9';
}
bool IsHexDigit(int key) {
  return IsDigit(key) || (key >= 'a' && key <= 'f') || (key >= 'A' && key <= 'F');
}
int ToUpper(int key) {
  return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}
int ToLower(int key) {
  return (key >= 'A' && key <= 'Z') ? key - 'A' + 'a' : key;
}

}  // namespace

int AcceptFieldKey(char t, int key) {
  if (key < 1 || key > 255)
    return -1;
  bool accepted = false;
  switch (t) {
    case '#':
      accepted = IsDigit(key);
      break;
    case '%':
      accepted = IsDigit(key) || key == ' ';
      break;
    case '9':
      accepted = IsDigit(key) || key == '+' || key == '-' || key == '.';
      break;
    case '?':
      // Control bytes would reach the file and, from there, the callers' screens.
      accepted = key >= ' ' && key != 0x7F;
      break;
    case 'A':
      accepted = IsLetter(key) || key == ' ';
      break;
    case '*':
      accepted = key >= ' ' && key <= '~';
      break;
    case 'H':
      accepted = IsHexDigit(key);
      break;
    case 'T':
      accepted = IsDigit(key) || key == ' ' || key == '(' || key == ')' || key == '-';
      break;
    case 'U':
      key = ToUpper(key);
      accepted = (key >= 'A' && key <= 'Z') || key == ' ';
      break;
    case 'L':
      key = ToLower(key);
      accepted = (key >= 'a' && key <= 'z') || key == ' ';
      break;
    case 'X':
      accepted = IsLetter(key) || IsDigit(key);
      break;
    case 'Y':
      accepted = key == 'Y' || key == 'N' || key == 'y' || key == 'n';
      break;
    default:
      break;
  }
  return accepted ? key : -1;
}

bool EditField(Console& console, std::string* buffer, std::string_view fieldTemplate, int col,
               int row, bool startFromBuffer) {
  std::string text = startFromBuffer ? *buffer : std::string();
  if (text.size() > fieldTemplate.size())
    text.resize(fieldTemplate.size());
  console.GotoXY(col, row);
  console.PutText(text);
  while (true) {
    console.GotoXY(col + static_cast<int>(text.size()), row);
    const int key = console.ReadKey();
    switch (key) {
      case kKeyEnter:
        *buffer = text;
        return true;
      case kKeyEscape:
      case kKeyEndOfInput:
        return false;
      case kKeyExtended:
        console.ReadKey();
        continue;
      case kKeyBackspace:
        if (!text.empty()) {
          text.pop_back();
          console.GotoXY(col + static_cast<int>(text.size()), row);
          console.PutText(" ");
        }
        continue;
      default:
        break;
    }
    if (text.size() >= fieldTemplate.size())
      continue;
    const int stored = AcceptFieldKey(fieldTemplate[text.size()], key);
    if (stored < 0)
      continue;
    console.GotoXY(col + static_cast<int>(text.size()), row);
    text += static_cast<char>(stored);
    console.PutText(std::string(1, static_cast<char>(stored)));
  }
}
