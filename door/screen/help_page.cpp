#include "door/screen/help_page.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "door/screen/title_logo.h"
#include "doorkit/kit.h"

namespace {

constexpr const char* kPressEnter = "Press [ENTER] to continue";
constexpr int kEnterFirst = 6;  // "[ENTER]" blinks
constexpr int kEnterLast = 12;
constexpr int kSlideEnd = 54;

void HelpLine(int row, char key, const char* text, const TitleStyleColours& style) {
  KitSetCursor(row, 20);
  KitSetAttribute(StyleColour(style, 2));
  KitPutChar(key == 0 ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(key))));
  KitSetAttribute(StyleColour(style, 1));
  KitPutString(" - ");
  KitSetAttribute(StyleColour(style, 3));
  KitPutString(text);
}

void HelpLine(int row, char key, const char* format, unsigned security,
              const TitleStyleColours& style) {
  char text[96];
  std::snprintf(text, sizeof text, format, security);
  HelpLine(row, key, text, style);
}

// Polls for Enter between two steps of the slide; true when it came. The number of polls grows
// as the line gets slower, so the text moves at about the same speed on every line; each poll
// waits a millisecond, as a poll of a serial port takes about that long.
bool EnterDuringPause() {
  const std::uint32_t bps = Kit().Caller.Bps;
  const int rate = static_cast<int>(bps == 0 ? 28800 : std::min<std::uint32_t>(bps, 28800));
  const int polls = (38400 - rate) / 250 + 1;
  for (int i = 0; i < polls; ++i) {
    const int key = KitGetKey(false);
    if (key == '\r') {
      return true;
    }
    if (key == 0) {
      KitSleep(1);
    }
  }
  return false;
}

}  // namespace

void ShowHelpPage(const DoorCall& call) {
  const Settings& s = call.Settings;
  if (KitDisplayFile(s.HELPSCREENFILENAME)) {
    return;
  }
  KitSetAttribute(15);
  KitClearScreen();
  DrawTitleLogo(s);
  const TitleStyleColours& style = CurrentTitleStyle(s);
  HelpLine(10, s.YESKEY, "Enter a oneliner (Security %u)", s.ENTERSECURITY, style);
  HelpLine(11, s.NOKEY, "Exit QUILLBOARD", style);
  HelpLine(12, s.VIEWBBSKEY, "Display the BBS of each oneliner (Security %u)", s.VIEWBBSSECURITY,
           style);
  HelpLine(13, s.VIEWDATETIMEKEY, "Display the Date and Time of each oneliner (Security %u)",
           s.VIEWDATETIMESECURITY, style);
  HelpLine(14, s.VIEWWRITERKEY, "Display the author of each oneliner (Security %u)",
           s.VIEWWRITERSECURITY, style);
  HelpLine(15, s.VIEWBULLETINKEY, "View the bulletin files (Security %u)", s.VIEWBULLETINSECURITY,
           style);
  HelpLine(16, s.DOWNLOADBULLETINKEY, "Download the bulletin files (Security %u)",
           s.DOWNLOADBULLETINSECURITY, style);
  HelpLine(17, s.CHANGEPROTOCOLKEY, "Change your download protocol (Security %u)",
           s.CHANGEPROTOCOLSECURITY, style);
  HelpLine(18, s.HELPKEY, "This information page", style);
  KitPutString("\r\n");
}

void ViewBulletin(const DoorCall& call, int bulletin) {
  const Settings& s = call.Settings;
  LogPrintf("User viewing bulletin %i", bulletin);
  KitSetAttribute(15);
  KitClearScreen();
  KitDisplayFile(bulletin == 0 ? s.TOPWRITERSANSIFILENAME : s.NONWRITERSANSIFILENAME);
}

void WaitForEnter(const Settings& settings, const TitleStyleColours& style) {
  KitPutString("\r\n\n\n");
  KitClearInput();
  PromptForEnter(settings, style);
}

void PromptForEnter(const Settings& settings, const TitleStyleColours& style) {
  if (!settings.ANIMATEDPROMPTS) {
    KitRepeatChar(' ', 28);
    WriteColourSweep(kPressEnter, style, 0, kEnterFirst, kEnterLast);
    KitGetAnswer("\r");
    return;
  }
  int indent = 0;
  bool right = true;
  for (;;) {
    KitRepeatChar(' ', indent);
    WriteColourSweep(kPressEnter, style, 0, kEnterFirst, kEnterLast);
    KitClearToEndOfLine();
    KitPutString("\r");
    indent += right ? 1 : -1;
    if (indent >= kSlideEnd || indent <= 0) {
      right = !right;
    }
    if (EnterDuringPause()) {
      return;
    }
  }
}
