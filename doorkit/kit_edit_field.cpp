// The field editor: one line of input restricted position by position by a template.
//
// Keys: printable characters overwrite at the cursor (when the template accepts them), left and
// right arrows, Home and End move, Backspace (8 or 127) deletes before the cursor, Delete at it,
// Ctrl-Y clears the field, Enter accepts, Escape restores the text from before and aborts.
#include <algorithm>
#include <cstring>
#include <string>

#include "doorkit/edit_template.h"
#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"

namespace {

// How long to wait after ESC for the rest of a cursor key before taking it as Escape.
constexpr int kEscapeWaitMs = 200;

enum class EditKey { kNone, kLeft, kRight, kHome, kEnd, kDelete, kEscape };

void UngetKey(int key) {
  KitState& s = State();
  s.keys.insert(s.keys.begin() + static_cast<std::ptrdiff_t>(s.keyPos), static_cast<char>(key));
}

// Reads the rest of a sequence that began with ESC.
EditKey ReadEscapeSequence() {
  int next = WaitKey(kEscapeWaitMs);
  if (next < 0)
    return EditKey::kEscape;
  if (next != '[' && next != 'O') {
    UngetKey(next);
    return EditKey::kEscape;
  }
  std::string params;
  for (;;) {
    int key = WaitKey(kEscapeWaitMs);
    if (key < 0)
      return EditKey::kNone;
    if (key >= 0x40 && key <= 0x7E) {
      switch (key) {
        case 'C':
          return EditKey::kRight;
        case 'D':
          return EditKey::kLeft;
        case 'H':
          return EditKey::kHome;
        case 'F':
        case 'K':
          return EditKey::kEnd;
        case '~':
          if (params == "1" || params == "7")
            return EditKey::kHome;
          if (params == "4" || params == "8")
            return EditKey::kEnd;
          if (params == "3")
            return EditKey::kDelete;
          return EditKey::kNone;
        default:
          return EditKey::kNone;
      }
    }
    if (params.size() < 8)
      params.push_back(static_cast<char>(key));
  }
}

class FieldEditor {
 public:
  FieldEditor(const char* templ, int length, int row, int col)
      : m_Templ(templ), m_Length(length), m_Row(row), m_Col(col) {}

  std::string text;
  int cursor = 0;

  void Draw(int from, std::uint8_t attribute, char pad) {
    KitSetAttribute(attribute);
    KitSetCursor(m_Row, m_Col + from);
    std::string line;
    for (int i = from; i < m_Length; ++i)
      line.push_back(i < static_cast<int>(text.size()) ? text[i] : pad);
    KitPutString(line.c_str());
    PlaceCursor();
  }
  void PlaceCursor() { KitSetCursor(m_Row, m_Col + std::min(cursor, m_Length - 1)); }

  // Removes the character at position, moving the rest left. Each moved character must still
  // suit its new position (a mixed template, or 'M' whose case depends on the one before): it
  // is taken again through the template, and the text ends at the first one refused there.
  void Erase(int position) {
    text.erase(static_cast<std::size_t>(position), 1);
    for (int i = position; i < static_cast<int>(text.size()); ++i) {
      char stored = ApplyTemplate(m_Templ[i], text[i], i > 0 ? text[i - 1] : 0);
      if (!stored) {
        text.resize(static_cast<std::size_t>(i));
        break;
      }
      text[i] = stored;
    }
  }

  void Type(char c, std::uint8_t editColour) {
    if (cursor >= m_Length)
      return;
    char previous = cursor > 0 ? text[cursor - 1] : 0;
    char stored = ApplyTemplate(m_Templ[cursor], c, previous);
    if (!stored)
      return;
    if (cursor < static_cast<int>(text.size()))
      text[cursor] = stored;
    else
      text.push_back(stored);
    KitSetAttribute(editColour);
    KitSetCursor(m_Row, m_Col + cursor);
    KitPutChar(stored);
    ++cursor;
    PlaceCursor();
  }

 private:
  const char* m_Templ;
  int m_Length;
  int m_Row;
  int m_Col;
};

}  // namespace

bool KitEditField(char* buffer, const char* templ, int row, int col, std::uint8_t colour,
                  std::uint8_t editColour, char blank, unsigned flags) {
  if (!buffer || !templ || row < 1 || col < 1 || col > 80)
    return false;
  EnsureInit();
  int length = std::min(static_cast<int>(std::strlen(templ)), 81 - col);
  if (length <= 0)
    return false;
  std::string original(buffer, strnlen(buffer, static_cast<std::size_t>(length)));
  FieldEditor field(templ, length, row, col);
  if (flags & kEditStartFromBuffer)
    field.text = original;
  field.cursor = static_cast<int>(field.text.size());
  if (flags & kEditNoDrawFirst) {
    KitSetAttribute(editColour);
    field.PlaceCursor();
  } else {
    field.Draw(0, editColour, blank);
  }

  bool accepted = false;
  for (;;) {
    int key = WaitKey(-1);
    if (key == '\r') {
      accepted = true;
      break;
    }
    EditKey edit = EditKey::kNone;
    if (key == 27) {
      edit = ReadEscapeSequence();
      if (edit == EditKey::kEscape)
        break;
    }
    int size = static_cast<int>(field.text.size());
    if (edit == EditKey::kLeft) {
      field.cursor = std::max(field.cursor - 1, 0);
      field.PlaceCursor();
    } else if (edit == EditKey::kRight) {
      field.cursor = std::min(field.cursor + 1, size);
      field.PlaceCursor();
    } else if (edit == EditKey::kHome) {
      field.cursor = 0;
      field.PlaceCursor();
    } else if (edit == EditKey::kEnd) {
      field.cursor = size;
      field.PlaceCursor();
    } else if (edit == EditKey::kDelete) {
      if (field.cursor < size) {
        field.Erase(field.cursor);
        field.Draw(field.cursor, editColour, blank);
      }
    } else if (key == 27) {
      // an unknown sequence: ignored
    } else if (key == 8 || key == 127) {
      if (field.cursor > 0) {
        --field.cursor;
        field.Erase(field.cursor);
        field.Draw(field.cursor, editColour, blank);
      }
    } else if (key == 25) {  // Ctrl-Y
      field.text.clear();
      field.cursor = 0;
      field.Draw(0, editColour, blank);
    } else {
      field.Type(static_cast<char>(key), editColour);
    }
  }

  if (!accepted)
    field.text = original;
  std::memcpy(buffer, field.text.c_str(), field.text.size() + 1);
  field.cursor = static_cast<int>(field.text.size());
  field.Draw(0, colour, ' ');
  return accepted;
}
