#include "door/screen/prompts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doorkit/kit.h"

namespace {

struct PromptTexts {
  std::string menu;
  std::string bulletins;
  std::string oneliners;
};

PromptTexts OptionTexts(const DoorCall& call, const CallScreen& screen) {
  const Settings& s = call.Settings;
  PromptTexts texts;
  texts.menu = std::string(" [") + screen.MenuKeys + "] ";
  texts.bulletins = " [1, 2] ";
  const long lines =
      std::min<long>(s.ONELINERLINES, static_cast<long>(call.OnelinerDataFile.GetResetMessages(0)));
  char oneliners[32];
  std::snprintf(oneliners, sizeof oneliners, " [01-%02ld] ", lines);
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
