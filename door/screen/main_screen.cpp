#include "door/screen/main_screen.h"

#include <cctype>
#include <string>

#include "door/screen/builtin_screens.h"
#include "door/screen/colour_sweep.h"
#include "door/screen/oneliner_list.h"
#include "door/screen/title_logo.h"
#include "door/screen/top_table.h"
#include "doorkit/kit.h"

namespace {

void DrawCounters(const DoorCall& call) {
  const Settings& s = call.Settings;
  const OnelinerFile& wall = call.OnelinerDataFile;
  if (s.TOTALLINES) {
    KitSetCursor(s.TOTALLINESY, s.TOTALLINESX);
    KitSetAttribute(static_cast<std::uint8_t>(s.TOTALLINESCOLOUR));
    KitPrintf("%05i", static_cast<int>(wall.GetTotalMessages(0)));
  }
  if (s.YOURLINES) {
    KitSetCursor(s.YOURLINESY, s.YOURLINESX);
    KitSetAttribute(static_cast<std::uint8_t>(s.YOURLINESCOLOUR));
    KitPrintf("%04u", static_cast<unsigned>(call.CallerMessages));
  }
  if (s.PERCENTAGE) {
    // Start-up counts this call, so UsesToday is at least 1; a damaged file may say 0.
    const double uses = wall.GetUsesToday();
    const int percentage = uses > 0 ? static_cast<int>(100.0 * wall.GetTodayMessages() / uses) : 0;
    KitSetCursor(s.PERCENTAGEY, s.PERCENTAGEX);
    KitSetAttribute(static_cast<std::uint8_t>(s.PERCENTAGECOLOUR));
    KitPrintf("%02i", percentage);
  }
}

}  // namespace

bool IsBetaVersion() {
  std::string version = Kit().ProgramVersion;
  for (char& c : version) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // "2.00b3" as the door writes it; "beta" spelled out counts as well.
  return version.find('b') != std::string::npos;
}

void DrawMainScreen(DoorCall& call, CallScreen& screen) {
  const Settings& s = call.Settings;
  const std::string title = Kit().ProgramName + " v" + Kit().ProgramVersion;
  if (!KitDisplayFile(s.MAINSCREENFILENAME)) {
    KitSetAttribute(15);
    KitClearScreen();
    KitPutEmulated(BuiltInMainScreen().c_str());
  }
  if (TopTableMayChange(s)) {
    SaveNamesBackground(call, screen);
  }
  const TitleStyleColours& style = CurrentTitleStyle(s);
  KitSetCursor(s.TITLEY, IsBetaVersion() ? s.TITLEX - 1 : s.TITLEX);
  WriteColourSweep(title.c_str(), style, 0, kNoBlink, kNoBlink);
  KitSetCursor(s.COPYRIGHTY, s.COPYRIGHTX);
  WriteColourSweep(kCopyrightNotice, style, 0, kNoBlink, kNoBlink);
  if (s.TOPTABLE) {
    DrawTopTable(call, screen);
  }
  DrawCounters(call);
  DrawOnelinerList(call, screen.ViewMode);
}

void DrawEnterScreen(const DoorCall& call) {
  const Settings& s = call.Settings;
  if (KitDisplayFile(s.ENTERSCREENFILENAME)) {
    return;
  }
  KitSetAttribute(15);
  KitClearScreen();
  DrawTitleLogo(s);
  const int length = s.ONELINERLENGTH;
  const int row = s.ENTERONELINERY;
  const std::uint8_t frame = StyleColour(CurrentTitleStyle(s), 0);
  KitSetCursor(row - 1, 39 - length / 2);
  KitSetAttribute(frame);
  KitPutChar(static_cast<char>(218));
  KitRepeatChar(static_cast<char>(196), length + 2);
  KitPutChar(static_cast<char>(191));
  KitSetCursor(row, 40 - length / 2);
  KitSetAttribute(8);
  KitPutChar('"');
  KitRepeatChar('.', length);
  KitPutChar('"');
  KitSetCursor(row + 1, 39 - length / 2);
  KitSetAttribute(frame);
  KitPutChar(static_cast<char>(192));
  KitRepeatChar(static_cast<char>(196), length + 2);
  KitPutChar(static_cast<char>(217));
}
