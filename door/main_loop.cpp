#include "door/main_loop.h"

#include <algorithm>

#include "door/downloads/download.h"
#include "door/downloads/protocols.h"
#include "door/kit_wall_log.h"
#include "door/menu_access.h"
#include "door/screen/colour_sweep.h"
#include "door/screen/enter_oneliner.h"
#include "door/screen/help_page.h"
#include "door/screen/main_screen.h"
#include "door/screen/oneliner_list.h"
#include "door/screen/prompts.h"
#include "door/screen/sysop_edit.h"
#include "door/screen/top_table.h"
#include "door/wall/store_oneliner.h"
#include "door/wall/sysop_changes.h"
#include "door/wall/top_writers.h"
#include "door/wall/wall_window.h"
#include "door/wall/wall_writers.h"
#include "doorkit/kit.h"

namespace {

constexpr char kEscape = 27;
constexpr char kEnter = 13;

MenuAccess CallerAccess(const DoorCall& call) {
  return MenuAccessFor(Kit().Caller.SecurityLevel, call.Settings, call.CallerRights,
                       call.ProtocolCount);
}

// Asks for the number of a line on show; the slot, or -1 when none was chosen.
int ChooseSlot(const DoorCall& call, const CallScreen& screen, PromptMode mode) {
  const int answer = AskLineOnShow(call, screen, mode);
  return SlotOnShow(answer, call.OnelinerDataFile.GetTotalMessages(0), call.Settings.ONELINERLINES);
}

// The bulletin to view or download: the only one enabled, or the one the caller picks.
int ChooseBulletin(const DoorCall& call, const CallScreen& screen, PromptMode mode) {
  const Settings& s = call.Settings;
  const bool top = BulletinEnabled(s, 0);
  const bool non = BulletinEnabled(s, 1);
  if (top != non) {
    return top ? 0 : 1;
  }
  ShowPrompt(call, screen, mode);
  return AskNumber(2);
}

void ToggleView(DoorCall& call, CallScreen& screen, WallView view) {
  screen.ViewMode = screen.ViewMode == view ? ViewText : view;
  DrawOnelinerList(call, screen.ViewMode);
}

// Enters a oneliner; true when it was stored and the call ends.
bool EnterAndStore(DoorCall& call, CallScreen& screen) {
  KitSaveScreen(screen.ScreenSave.data());
  char text[kOnelinerBufferSize] = {};
  std::int16_t colour = 0;
  DosDate date;
  DosTime time;
  if (!EnterOneliner(call, text, &colour, &date, &time)) {
    KitRestoreScreen(screen.ScreenSave.data());
    return false;
  }
  const bool stored = StoreOneliner(call, text, colour, call.CallerIndex, call.CallerName, 0, date,
                                    time, false, KitWallLog());
  if (call.SendToLeague) {
    call.SendToLeague(text, colour, date, time);
  }
  if (stored && call.PostToEcho) {
    call.PostToEcho(text, colour, date, time);
  }
  // Told after the send, which must not wait for the caller to read it.
  if (!stored) {
    ShowOnelinerNotSaved(call.Settings);
  }
  return true;
}

void Replace(DoorCall& call, CallScreen& screen) {
  const int slot = ChooseSlot(call, screen, PromptReplace);
  if (slot >= 0 && MayModifyOneliner(call, slot)) {
    ReplaceOneliner(call, slot, KitWallLog());
    DrawMainScreen(call, screen);
  }
}

void Delete(DoorCall& call, CallScreen& screen) {
  const int slot = ChooseSlot(call, screen, PromptDelete);
  const WallLog log = KitWallLog();
  if (slot >= 0 && MayModifyOneliner(call, slot) && DeleteOneliner(call, slot, log)) {
    BuildTopTable(call, log);
    LoadWallWriters(call);
    DrawOnelinerList(call, screen.ViewMode);
    if (call.Settings.TOPTABLE) {
      DrawTopTable(call, screen);
    }
  }
}

void ViewChosenBulletin(DoorCall& call, CallScreen& screen) {
  const int bulletin = ChooseBulletin(call, screen, PromptViewBulletin);
  if (bulletin >= 0) {
    KitSaveScreen(screen.ScreenSave.data());
    ViewBulletin(call, bulletin);
    WaitForEnter(call.Settings, CurrentTitleStyle(call.Settings));
    KitRestoreScreen(screen.ScreenSave.data());
  }
}

void DownloadChosenBulletin(DoorCall& call, CallScreen& screen) {
  const int bulletin = ChooseBulletin(call, screen, PromptDownloadBulletin);
  if (bulletin >= 0) {
    KitSaveScreen(screen.ScreenSave.data());
    DownloadBulletin(call, bulletin);
    KitRestoreScreen(screen.ScreenSave.data());
  }
}

void ChangeProtocol(DoorCall& call, CallScreen& screen) {
  KitSaveScreen(screen.ScreenSave.data());
  call.CurrentProtocolKey = SelectProtocol(call);
  KitRestoreScreen(screen.ScreenSave.data());
}

void Help(DoorCall& call, CallScreen& screen) {
  KitSaveScreen(screen.ScreenSave.data());
  ShowHelpPage(call);
  WaitForEnter(call.Settings, CurrentTitleStyle(call.Settings));
  KitRestoreScreen(screen.ScreenSave.data());
}

// Carries out the first action whose key is key and whose condition holds; true when the loop
// ends.
bool Act(DoorCall& call, CallScreen& screen, char key, const MenuAccess& access) {
  const Settings& s = call.Settings;
  if (key == s.NOKEY || key == kEscape || key == kEnter) {
    ShowNextTime(s);
    return true;
  }
  if (key == s.YESKEY && access.Enter) {
    if (EnterAndStore(call, screen)) {
      return true;
    }
  } else if (key == s.REPLACEKEY && access.Replace) {
    Replace(call, screen);
  } else if (key == s.DELETEKEY && access.Delete) {
    Delete(call, screen);
  } else if (key == s.VIEWWRITERKEY && access.ViewWriter) {
    ToggleView(call, screen, ViewWriter);
  } else if (key == s.VIEWBBSKEY && access.ViewBbs) {
    ToggleView(call, screen, ViewBbs);
  } else if (key == s.VIEWDATETIMEKEY && access.ViewDateTime) {
    ToggleView(call, screen, ViewDateTime);
  } else if (key == s.VIEWBULLETINKEY && access.ViewBulletin) {
    ViewChosenBulletin(call, screen);
  } else if (key == s.DOWNLOADBULLETINKEY && access.Download) {
    DownloadChosenBulletin(call, screen);
  } else if (key == s.CHANGEPROTOCOLKEY && access.ChangeProtocol) {
    ChangeProtocol(call, screen);
  } else if (key == s.HELPKEY) {
    Help(call, screen);
  }
  return false;
}

}  // namespace

void BuildMenuKeys(const DoorCall& call, CallScreen& screen) {
  BuildMenuKeysInto(screen.MenuKeys, CallerAccess(call), call.Settings);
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

void MainLoop(DoorCall& call, CallScreen& screen) {
  call.MainLoopStarted = true;
  DrawMainScreen(call, screen);
  const MenuAccess access = CallerAccess(call);
  const std::string answers = MenuAnswerKeys(call.Settings);
  for (;;) {
    ShowPrompt(call, screen, PromptMenu);
    KitClearInput();
    if (Act(call, screen, KitGetAnswer(answers.c_str()), access)) {
      return;
    }
  }
}
