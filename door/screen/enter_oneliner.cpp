#include "door/screen/enter_oneliner.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "door/config/bad_words.h"
#include "door/screen/colour_sweep.h"
#include "door/screen/help_page.h"
#include "door/screen/main_screen.h"
#include "door/wall/shown_text.h"
#include "doorkit/kit.h"

namespace {

constexpr int kTemplateSize = 77;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kExtendedKey = 0;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;

int Length(const char* text) {
  return static_cast<int>(std::strlen(text));
}

}  // namespace

bool EditOnelinerText(const Settings& s, char* text, int column, int row) {
  const int length = std::clamp<int>(s.ONELINERLENGTH, 1, OnelinerFile::kMaxText);
  char templ[kTemplateSize] = {};
  std::memset(templ, s.ONELINESPECIFIER, static_cast<std::size_t>(length));
  // The field holds at most ONELINERLENGTH characters, an old text included.
  text[length] = '\0';
  BlankControlBytes(text);
  if (text[0] != '\0') {
    KitSetAttribute(8);
    KitSetCursor(row, column);
    KitPutString(text);
  }
  KitEditField(text, templ, row, column, 7, 7, '.', kEditStartFromBuffer | kEditNoDrawFirst);
  BlankControlBytes(text);
  return text[0] != '\0';
}

void DrawColourChoices(const Settings& s) {
  const int row = s.COLOURPROMPTY;
  KitSetAttribute(static_cast<std::uint8_t>(s.COLOURPROMPTCOLOUR));
  KitSetCursor(row, 40 - Length(s.COLOURPROMPTTEXT) / 2);
  KitPutString(s.COLOURPROMPTTEXT);
  for (int i = 1; i <= 7; ++i) {
    KitSetCursor(row + 3, 8 * i + 7);
    KitSetAttribute(static_cast<std::uint8_t>(16 * i));
    KitRepeatChar(' ', 5);
  }
  KitSetCursor(row + 5, 37 - Length(s.COLOURSELECTTEXT) / 2);
  KitSetAttribute(7);
  KitPutString("[");
  KitSetAttribute(8);
  KitPutChar(static_cast<char>(17));
  KitSetAttribute(7);
  KitPutString("/");
  KitSetAttribute(8);
  KitPutChar(static_cast<char>(16));
  KitSetAttribute(7);
  KitPutString("] ");
  KitPutString(s.COLOURSELECTTEXT);
}

int ReadColourChoice(const Settings& settings) {
  const int row = settings.COLOURPROMPTY;
  int current = 1;
  int previous = 1;
  int key = 0;
  auto move = [&current, &previous](int step) {
    previous = current;
    current += step;
  };
  do {
    KitSetAttribute(15);
    KitSetCursor(row + 3, 8 * previous + 6);
    KitPutChar(' ');
    KitSetCursor(row + 3, 8 * previous + 12);
    KitPutChar(' ');
    KitSetCursor(row + 3, 8 * current + 6);
    KitPutChar('[');
    KitSetCursor(row + 3, 8 * current + 12);
    KitPutChar(']');

    key = KitGetKey(true);
    if (key == kExtendedKey) {
      key = KitGetKey(true);
      if (key == kScanLeft) {
        move(-1);
      } else if (key == kScanRight) {
        move(+1);
      } else {
        previous = current;
      }
    } else if (key == kEscape) {
      // A remote terminal's cursor keys: ESC [ C right, ESC [ D left.
      key = KitGetKey(true);
      if (key == '[') {
        key = KitGetKey(true);
        if (key == 'C') {
          move(+1);
        } else if (key == 'D') {
          move(-1);
        }
      }
    }
    if (current == 8) {
      current = 1;
    } else if (current == 0) {
      current = 7;
    }
  } while (key != kEnter);
  return current;
}

int SelectOnelinerColour(const Settings& settings) {
  DrawColourChoices(settings);
  KitClearInput();
  return ReadColourChoice(settings);
}

bool EnterOneliner(const DoorCall& call, char* text, std::int16_t* colour, DosDate* date,
                   DosTime* time) {
  const Settings& s = call.Settings;
  DrawEnterScreen(call);
  KitSetAttribute(static_cast<std::uint8_t>(s.ENTERPROMPTCOLOUR));
  KitSetCursor(s.ENTERPROMPTY, 40 - Length(s.ENTERPROMPTTEXT) / 2);
  KitPutString(s.ENTERPROMPTTEXT);
  if (!EditOnelinerText(s, text, 41 - s.ONELINERLENGTH / 2, s.ENTERONELINERY)) {
    return false;
  }
  if (s.ONELINEFOREGROUNDCOLOUR.Mode == OnelinerColourMode::UserSelect) {
    *colour = static_cast<std::int16_t>(SelectOnelinerColour(s));
  } else {
    *colour = static_cast<std::int16_t>(s.ONELINEFOREGROUNDCOLOUR.Fixed);
  }
  KitLog("User entered a oneliner");
  const DosStamp now = CurrentDosStamp();
  *date = now.date;
  *time = now.time;
  KitLog("Checking oneliner against bad words list");
  std::string unreadable;
  if (FilterBadWords(s, text, &unreadable)) {
    KitLog("Bad word found! - Corrected oneliner");
  }
  if (!unreadable.empty()) {
    LogPrintf("Error: Bad words list %s %s - oneliner not checked", s.BADWORDSFILENAME,
              unreadable.c_str());
  }
  return true;
}

void ShowOnelinerNotSaved(const Settings& s) {
  KitSetAttribute(12);
  KitSetCursor(s.ENTERONELINERY + 2, 40 - Length(kOnelinerNotSavedText) / 2);
  KitPutString(kOnelinerNotSavedText);
  WaitForEnter(s, CurrentTitleStyle(s));
}

void ShowNextTime(const Settings& s) {
  const int width = s.BOXRIGHT - s.BOXLEFT + 1;
  for (int row = s.BOXTOP; row <= s.BOXBOTTOM; ++row) {
    KitSetCursor(row, s.BOXLEFT);
    if (width > 0) {
      KitRepeatChar(' ', width);
    }
  }
  const int row = (s.BOXTOP + s.BOXBOTTOM) / 2;
  const int column = (s.BOXLEFT + s.BOXRIGHT) / 2 - Length(s.NEXTTIMETEXT) / 2;
  auto show = [&](int colour) {
    KitSetAttribute(static_cast<std::uint8_t>(colour));
    KitSetCursor(row, column);
    KitPutString(s.NEXTTIMETEXT);
    KitSleep(75);
  };
  for (int colour = 8; colour <= 15; ++colour) {
    show(colour);
  }
  for (int colour = 15; colour >= 8; --colour) {
    show(colour);
  }
}
