#include "door/screen/prompts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "door/wall/wall_window.h"
#include "doorkit/kit.h"

namespace {

struct PromptTexts {
  std::string menu;
  std::string bulletins;
  std::string oneliners;
};

PromptTexts OptionTexts(const DoorCall& call, const CallScreen& screen) {
  PromptTexts texts;
  texts.menu = std::string(" [") + screen.MenuKeys + "] ";
  texts.bulletins = " [1, 2] ";
  // The numbers AskLineOnShow accepts: the lines on show, whatever BBS they came from.
  char oneliners[32];
  std::snprintf(oneliners, sizeof oneliners, " [01-%02d] ", LinesOnShow(call));
  texts.oneliners = oneliners;
  return texts;
}

int Length(const char* text) {
  return static_cast<int>(std::strlen(text));
}

int DecimalDigits(int value) {
  int digits = 1;
  for (; value >= 10; value /= 10) {
    ++digits;
  }
  return digits;
}

}  // namespace

void ShowPrompt(const DoorCall& call, const CallScreen& screen, PromptMode mode) {
  const Settings& s = call.Settings;
  const PromptTexts options = OptionTexts(call, screen);
  const int menu = static_cast<int>(options.menu.size());
  const int bulletins = static_cast<int>(options.bulletins.size());
  const int oneliners = static_cast<int>(options.oneliners.size());
  const int width = std::max({
      Length(s.MENUPROMPTTEXT) + menu,
      Length(s.VIEWBULLETINPROMPTTEXT) + bulletins + 1,
      Length(s.DOWNLOADBULLETINPROMPTTEXT) + bulletins + 1,
      Length(s.DELETEPROMPTTEXT) + oneliners + 2,
      Length(s.REPLACEPROMPTTEXT) + oneliners + 2,
  });

  const char* prompt = s.MENUPROMPTTEXT;
  const std::string* option = &options.menu;
  int promptColour = s.MENUPROMPTCOLOUR;
  int optionColour = s.MENUOPTIONSCOLOUR;
  switch (mode) {
    case PromptMenu:
      break;
    case PromptReplace:
      prompt = s.REPLACEPROMPTTEXT;
      option = &options.oneliners;
      promptColour = s.REPLACEPROMPTCOLOUR;
      optionColour = s.REPLACEOPTIONSCOLOUR;
      break;
    case PromptDelete:
      prompt = s.DELETEPROMPTTEXT;
      option = &options.oneliners;
      promptColour = s.DELETEPROMPTCOLOUR;
      optionColour = s.DELETEOPTIONSCOLOUR;
      break;
    case PromptViewBulletin:
      prompt = s.VIEWBULLETINPROMPTTEXT;
      option = &options.bulletins;
      promptColour = s.VIEWBULLETINPROMPTCOLOUR;
      optionColour = s.VIEWBULLETINOPTIONSCOLOUR;
      break;
    case PromptDownloadBulletin:
      prompt = s.DOWNLOADBULLETINPROMPTTEXT;
      option = &options.bulletins;
      promptColour = s.DOWNLOADBULLETINPROMPTCOLOUR;
      optionColour = s.DOWNLOADBULLETINOPTIONSCOLOUR;
      break;
  }

  KitSetCursor(s.PROMPTY, s.PROMPTX);
  KitSetAttribute(static_cast<std::uint8_t>(promptColour));
  KitPutString(prompt);
  KitSetAttribute(static_cast<std::uint8_t>(optionColour));
  KitPutString(option->c_str());
  const int written = Length(prompt) + static_cast<int>(option->size());
  if (written < width) {
    KitRepeatChar(' ', width - written);
  }
  KitSetCursor(s.PROMPTY, s.PROMPTX + written);
}

int AskNumber(int largest) {
  largest = std::max(largest, 0);
  const int digits = DecimalDigits(largest);
  const std::string templ(static_cast<std::size_t>(digits), '#');
  // The field starts where ShowPrompt left the cursor.
  std::uint8_t screen[kScreenSaveSize];
  KitSaveScreen(screen);
  const int row = screen[0];
  const int column = screen[1];
  long value = 0;
  do {
    char field[16] = {};
    KitEditField(field, templ.c_str(), row, column, 15, 15, ' ', 0);
    value = std::strtol(field, nullptr, 10);
  } while (value > largest);
  return static_cast<int>(value) - 1;
}

int AskLineOnShow(const DoorCall& call, const CallScreen& screen, PromptMode mode) {
  const Settings& s = call.Settings;
  const int lines = LinesOnShow(call);
  // The two columns just left of the line's text, inside the screen.
  const int left = std::clamp(static_cast<int>(s.ONELINEX) - 1, 1, 79);
  const int top = std::clamp(static_cast<int>(s.ONELINEY), 1, 25);
  const int bottom = std::min(top + lines - 1, 25);
  std::uint8_t under[2 * 2 * 50] = {};
  const bool numbered = lines > 0 && KitGetText(left, top, left + 1, bottom, under);
  if (numbered) {
    KitSetAttribute(static_cast<std::uint8_t>(mode == PromptDelete ? s.DELETEOPTIONSCOLOUR
                                                                   : s.REPLACEOPTIONSCOLOUR));
    for (int row = top; row <= bottom; ++row) {
      char number[16];
      std::snprintf(number, sizeof number, "%02d", row - top + 1);
      KitSetCursor(row, left);
      KitPutString(number);
    }
  }
  ShowPrompt(call, screen, mode);
  const int answer = AskNumber(lines);
  if (numbered) {
    KitPutText(left, top, left + 1, bottom, under);
  }
  return answer;
}
