#include "door/door_startup.h"

#include <cstdio>
#include <cstdlib>

#include "console/text/local_console.h"
#include "datastore/dos_date_time.h"
#include "door/call/call_buffers.h"
#include "door/call/door_call.h"
#include "door/chat_hooks.h"
#include "door/config/config_keywords.h"
#include "door/config/door_options.h"
#include "door/config/random.h"
#include "door/echomail_steps.h"
#include "door/end_of_call.h"
#include "door/exit_status.h"
#include "door/kit_wall_log.h"
#include "door/league_steps.h"
#include "door/local_modes.h"
#include "door/main_loop.h"
#include "door/run_mode.h"
#include "door/screen/builtin_screens.h"
#include "door/screen/call_screen.h"
#include "door/screen/colour_sweep.h"
#include "door/wall/data_files_at_startup.h"
#include "door/wall/top_writers.h"
#include "door/wall/wall_writers.h"
#include "door/writable_check.h"
#include "doorkit/kit.h"

namespace {

// Hands the kit the door's identity, hooks, log and configuration file, and starts it. The
// configuration file is read inside KitInit, so its keywords win over the door's options.
void SetUpKit(DoorCall& call, CallScreen& screen) {
  KitControl& kit = Kit();
  kit.ProgramName = kProgramName;
  kit.ProgramVersion = ProgramVersionText(kProgramVersion, kProgramBeta);
  kit.BeforeExitHook = [&call, &screen] { DoorBeforeExit(call, screen); };
  kit.NoLocalClearAtExit = true;
  kit.BeforeChatHook = [&call, &screen] { BeforeChat(call, screen); };
  kit.AfterChatHook = [&screen] { AfterChat(screen); };
  kit.LogEnabled = true;
  kit.LogFileName = "Quillbrd.Log";
  kit.ConfigFileEnabled = true;
  kit.ConfigFileName = "Quillbrd.Cfg";
  kit.ConfigKeywordHook = ConfigKeywordHookFor(call.Settings, call.ProtocolTable, call.Random);
  KitInit();
  kit.ChatBeginText = "Sysop breaking in for chat...\r\n\r\n";
  // The chat colours follow the title style, whatever the kit's own keywords said.
  const TitleStyleColours& style = CurrentTitleStyle(call.Settings);
  kit.ChatSysopColour = StyleColour(style, 1);
  kit.ChatUserColour = StyleColour(style, 0);
}

[[noreturn]] void ServeCaller(DoorCall& call, CallScreen& screen, InterBbsInfo& league,
                              EchoWallRun& echo, int argc, char** argv) {
  KitParseCommandLine(argc, argv);
  ScanDoorOptionsInto(call.Settings, argc, argv);

  if (!ReserveScreenBuffers(screen)) {
    LocalConsole console;
    console.ClearScreen();
    console.WriteText("\r\nError: Not enough memory\r\n");
    ReleaseScreenBuffers(screen);
    std::exit(kExitStartupFailed);
  }

  StartKitWhereWritable(call, [&call, &screen] { SetUpKit(call, screen); });
  RereadRenamedLeagueConfiguration(call, league);
  call.CurrentProtocolKey = static_cast<char>(Kit().Caller.ProtocolKey);
  const Settings& s = call.Settings;
  if (s.DISPLAYLOADING) {
    ShowRunning(kTagline);
  }
  const KitCaller& caller = Kit().Caller;
  if (!caller.Ansi && !caller.Avatar) {
    KitPutString("Sorry! - This door is only available using ANSI graphics");
    KitExit(kExitStartupFailed);
  }

  const DosStamp now = CurrentDosStamp();
  const WallLog log = KitWallLog();
  if (!PrepareOnelinerDataFile(call, now.date, log)) {
    KitExit(kExitStartupFailed);
  }
  if (!PrepareUserFile(call, caller.UserName, caller.UserAlias, now, log)) {
    KitExit(kExitStartupFailed);
  }
  if (!ReserveTopTableBuffers(call, s.TOPTABLELENGTH, s.ONELINERLINES)) {
    KitLog("Error: Not enough memory for the top table");
    KitPutString("Error: Not enough memory\r\n");
    KitExit(kExitStartupFailed);
  }

  CheckLeagueAtCallStart(call, league);
  {
    // As the league's collection: a long read must not end the call for inactivity.
    const int timeout = Kit().InactivityTimeout;
    Kit().InactivityTimeout = 0;
    CollectEchoArea(call, echo, log, nullptr, kEchoBatchesAtCallStart);
    Kit().InactivityTimeout = timeout;
  }
  BuildMenuKeys(call, screen);
  BuildTopTable(call, log);
  LoadWallWriters(call);

  MainLoop(call, screen);
  KitExit(kExitNormal);
}

}  // namespace

std::string ProgramVersionText(float version, unsigned beta) {
  char text[32];
  if (beta != 0) {
    std::snprintf(text, sizeof text, "%.2fb%u", version, beta);
  } else {
    std::snprintf(text, sizeof text, "%.2f", version);
  }
  return text;
}

void ShowRunning(const char* tagline) {
  const KitControl& kit = Kit();
  KitSetAttribute(15);
  KitClearScreen();
  char text[256];
  std::snprintf(text, sizeof text, "Running %s v%s \"%s\"\r\n\n", kit.ProgramName.c_str(),
                kit.ProgramVersion.c_str(), tagline);
  for (const char* c = text; *c != '\0'; ++c) {
    KitSetAttribute(*c >= 'A' && *c <= 'Z' ? 2 : 10);
    KitPutChar(*c);
  }
  KitSetAttribute(15);
}

int RunDoor(int argc, char** argv) {
  // The data files are the ones of the directory the BBS starts the door in. KitExit runs the
  // hooks on the call and ends the process from inside the call's frames, so it outlives them.
  // The league's configuration is the run's, above the call; declared first, so it outlives the
  // call that refers to it.
  InterBbsInfo league;
  EchoWallRun echo;
  DoorCall call(".");
  WarnOfCountRepairs(call, [](const std::string& line) { KitLog(line.c_str()); });
  // What the screens keep of the call, beside it for as long.
  CallScreen screen;
  SeedRandomFromClock(call.Random);
  // Before the configuration file, which the league modes do not read.
  ReadLeagueConfiguration(call, league, kDefaultBbsConfigFileName);
  ReadEchoSetUp(call, echo);

  const RunModeChoice choice = ChooseRunMode(argc, argv);
  const RunMode mode = choice.mode;
  if (mode == RunMode::Help || mode == RunMode::UsageHelp) {
    LocalConsole console;
    const int status = RunHelpMode(console);
    return mode == RunMode::Help ? status : 0;
  }
  if (mode == RunMode::Version) {
    std::printf("%s %s\n", kProgramName, ProgramVersionText(kProgramVersion, kProgramBeta).c_str());
    return 0;
  }
  if (mode == RunMode::Test || mode == RunMode::Maintenance) {
    // The log's separator names the run; the kit is not started for these modes.
    KitControl& kit = Kit();
    kit.ProgramName = kProgramName;
    kit.ProgramVersion = ProgramVersionText(kProgramVersion, kProgramBeta);
    kit.LogRunMode = mode == RunMode::Test ? "/TEST" : "/MAINT";
    LocalConsole console;
    return RunLeagueMode(call, league, echo, console, mode, choice.quiet);
  }
  ServeCaller(call, screen, league, echo, argc, argv);
}
