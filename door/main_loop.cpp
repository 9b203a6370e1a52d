#include "door/main_loop.h"

#include <algorithm>

#include "door/door_state.h"
#include "door/menu_access.h"
#include "door/screen/colour_sweep.h"
#include "door/screen/enter_oneliner.h"
#include "door/screen/help_page.h"
#include "door/screen/main_screen.h"
#include "door/screen/oneliner_list.h"
#include "door/screen/prompts.h"
#include "door/screen/sysop_edit.h"
#include "door/screen/top_table.h"
#include "doorkit/kit.h"

namespace {

constexpr char kEscape = 27;
constexpr char kEnter = 13;

MenuAccess CallerAccess() {
  return MenuAccessFor(Kit().Caller.SecurityLevel, DoorSettings(), CallerRights, ProtocolCount);
}

// Asks for the number of a line on show; the slot, or -1 when none was chosen.
int ChooseSlot(PromptMode mode) {
  const std::int32_t total = OnelinerDataFile.GetTotalMessages(0);
  const int lines = DoorSettings().ONELINERLINES;
  ShowPrompt(mode);
  const int answer = AskNumber(total < lines ? std::max<std::int32_t>(total, 0) : lines);
  return SlotOnShow(answer, total, lines);
}

// The bulletin to view or download: the only one enabled, or the one the caller picks.
int ChooseBulletin(PromptMode mode) {
  const Settings& s = DoorSettings();
  const bool top = BulletinEnabled(s, 0);
  const bool non = BulletinEnabled(s, 1);
  if (top != non) {
    return top ? 0 : 1;
  }
  ShowPrompt(mode);
  return AskNumber(2);
}

void ToggleView(WallView view) {
  ViewMode = ViewMode == view ? ViewText : view;
  DrawOnelinerList();
}

// Enters a oneliner; true when it was stored and the call ends.
bool EnterAndStore() {
  KitSaveScreen(ScreenSave.data());
  char text[kOnelinerBufferSize] = {};
  std::int16_t colour = 0;
  DosDate date;
  DosTime time;
  if (!EnterOneliner(text, &colour, &date, &time)) {
    KitRestoreScreen(ScreenSave.data());
    return false;
  }
  StoreOneliner(text, colour, CallerIndex, 0, date, time, false);
  // Sending it to the league joins here with the InterBBS module (InterBbsActive and the
  // caller's SendInterBBS right).
  return true;
}

void Replace() {
  const int slot = ChooseSlot(PromptReplace);
  if (slot >= 0 && MayModifyOneliner(slot)) {
    ReplaceOneliner(slot);
    DrawMainScreen();
  }
}

void Delete() {
  const int slot = ChooseSlot(PromptDelete);
  if (slot >= 0 && MayModifyOneliner(slot) && DeleteOneliner(slot)) {
    BuildTopTable();
    LoadWallWriters();
    DrawOnelinerList();
    if (DoorSettings().TOPTABLE) {
      DrawTopTable();
    }
  }
}

void ViewChosenBulletin() {
  const int bulletin = ChooseBulletin(PromptViewBulletin);
  if (bulletin >= 0) {
    KitSaveScreen(ScreenSave.data());
    ViewBulletin(bulletin);
    WaitForEnter(CurrentTitleStyle());
    KitRestoreScreen(ScreenSave.data());
  }
}

void Help() {
  KitSaveScreen(ScreenSave.data());
  ShowHelpPage();
  WaitForEnter(CurrentTitleStyle());
  KitRestoreScreen(ScreenSave.data());
}

// Carries out the first action whose key is key and whose condition holds; true when the loop
// ends.
bool Act(char key, const MenuAccess& access) {
  const Settings& s = DoorSettings();
  if (key == s.NOKEY || key == kEscape || key == kEnter) {
    ShowNextTime();
    return true;
  }
  if (key == s.YESKEY && access.Enter) {
    if (EnterAndStore()) {
      return true;
    }
  } else if (key == s.REPLACEKEY && access.Replace) {
    Replace();
  } else if (key == s.DELETEKEY && access.Delete) {
    Delete();
  } else if (key == s.VIEWWRITERKEY && access.ViewWriter) {
    ToggleView(ViewWriter);
  } else if (key == s.VIEWBBSKEY && access.ViewBbs) {
    ToggleView(ViewBbs);
  } else if (key == s.VIEWDATETIMEKEY && access.ViewDateTime) {
    ToggleView(ViewDateTime);
  } else if (key == s.VIEWBULLETINKEY && access.ViewBulletin) {
    ViewChosenBulletin();
  } else if ((key == s.DOWNLOADBULLETINKEY && access.Download) ||
             (key == s.CHANGEPROTOCOLKEY && access.ChangeProtocol)) {
    // Downloads and the protocol menu join with the transfer programs.
  } else if (key == s.HELPKEY) {
    Help();
  }
  return false;
}

}  // namespace

void BuildMenuKeys() {
  BuildMenuKeysInto(MenuKeys, CallerAccess(), DoorSettings());
}

std::string MenuAnswerKeys(const Settings& s) {
  std::string keys;
  for (char key : {s.YESKEY, s.NOKEY, s.VIEWWRITERKEY, s.VIEWBBSKEY, s.VIEWDATETIMEKEY,
                   s.VIEWBULLETINKEY, s.DOWNLOADBULLETINKEY, s.CHANGEPROTOCOLKEY, s.REPLACEKEY,
                   s.DELETEKEY, s.HELPKEY, kEscape, kEnter}) {
    // A zero key would end the text early and take Escape and Enter with it.
    if (key != 0) {
      keys += key;
    }
  }
  return keys;
}

int SlotOnShow(int answer, std::int32_t totalMessages, int onelinerLines) {
  if (answer < 0) {
    return -1;
  }
  if (totalMessages < onelinerLines) {
    return answer;
  }
  return answer + StoredCount(totalMessages) - onelinerLines;
}

void MainLoop() {
  MainLoopStarted = true;
  DrawMainScreen();
  const MenuAccess access = CallerAccess();
  const std::string answers = MenuAnswerKeys(DoorSettings());
  for (;;) {
    ShowPrompt(PromptMenu);
    KitClearInput();
    if (Act(KitGetAnswer(answers.c_str()), access)) {
      return;
    }
  }
}
