#include "door/local_modes.h"

#include <cstdio>
#include <string>

#include "base/file_names.h"
#include "console/text/banner.h"
#include "door/config/door_options.h"
#include "door/echomail_steps.h"
#include "door/exit_status.h"
#include "door/interbbs/interbbs_report.h"
#include "door/interbbs/league_exchange.h"
#include "door/league_steps.h"
#include "door/wall/data_files_without_caller.h"
#include "doorkit/kit.h"

namespace {

// Progress on the console and log lines in the door's log. A line that ends in a lone carriage
// return is overwritten by the next one on a terminal; in a file or a mail from cron it ends its
// line instead, so every message processed stays readable.
class ConsoleLeagueOutput : public LeagueOutput {
 public:
  explicit ConsoleLeagueOutput(LocalConsole& console) : m_Console(console) {}
  void Progress(const std::string& text) override {
    if (!m_Console.IsTerminal() && !text.empty() && text.back() == '\r') {
      m_Console.WriteText(text + "\n");
    } else {
      m_Console.WriteText(text);
    }
  }
  void Log(const std::string& line) override { KitLog(line.c_str()); }

 private:
  LocalConsole& m_Console;
};

// The echo area's new posts, with their count on the console.
void CollectEchoInMaintenance(DoorCall& call, EchoWallRun& echo, LocalConsole& console,
                              const WallLog& log) {
  const EchoConfig& config = echo.config;
  if (!config.Usable()) {
    log(config.problem);
    console.WriteText(config.problem + "\r\n");
    return;
  }
  if (!config.read) {
    return;
  }
  console.WriteText("Reading echo area " + config.area + "\r\n");
  int stored = 0;
  const bool read = CollectEchoArea(call, echo, log, &stored);
  console.WriteText(std::to_string(stored) + " echomail oneliner(s) stored" +
                    (read ? "" : " - the area was not read to its end (see Quillbrd.Log)") +
                    "\r\n");
}

int RunMaintenance(DoorCall& call, InterBbsInfo& league, EchoWallRun& echo, LocalConsole& console) {
  console.ClearScreen();
  KitControl& kit = Kit();
  kit.LogEnabled = true;
  kit.LogFileName = kDoorLogFileName;
  const WallLog log = [](const std::string& line) { KitLog(line.c_str()); };
  console.SetAttribute(7);
  if (!call.InterBbsActive) {
    // Netmail for this BBS waits until the configuration names it.
    if (const char* reason = InterBbsStartupLogLine(league.LastResult())) {
      log(reason);
      console.WriteText(std::string(reason) + "\r\n");
    }
    console.WriteText("You are not currently in a league\r\n");
    if (!echo.config.enabled) {
      return kExitNormal;
    }
  }
  if (!LoadDataFilesWithoutCaller(call, log)) {
    console.WriteText(
        "Error: Can not load QuilData.Dbf and QuilUser.Dbf - no InterBBS messages collected "
        "(see Quillbrd.Log)\r\n");
    return kExitStartupFailed;
  }
  if (call.InterBbsActive) {
    ConsoleLeagueOutput output(console);
    ProcessInterBbsMail(league, call.OwnNodeIndex, call.Settings, *WallLeagueStore(call), output);
    if (console.GetCursor().column != 1) {
      console.WriteText("\r\n");
    }
  }
  if (echo.config.enabled) {
    CollectEchoInMaintenance(call, echo, console, log);
  }
  return kExitNormal;
}

// The echomail wall's part of Results.Txt, after the league's; nothing when it is off, so the
// report of a BBS outside every network stays as it was.
void AppendEchoReport(DoorCall& call, EchoWallRun& echo) {
  if (!echo.config.enabled) {
    return;
  }
  LoadEchoSourceNames(call, echo);
  const std::string name = ResolveFileName(kInterBbsReportFileName);
  std::FILE* file = std::fopen(name.c_str(), "ab");
  if (!file) {
    return;
  }
  for (const std::string& line : EchoReportLines(echo)) {
    std::fputs(line.c_str(), file);
    std::fputs("\r\n", file);
  }
  std::fclose(file);
}

}  // namespace

int RunHelpMode(LocalConsole& console) {
  ShowBanner(console, kProgramName, kProgramDescription, kProgramVersion, kProgramBeta,
             kCopyrightFirstYear, kCopyrightSecondYear);
  console.SetAttribute(7);
  console.WriteText(DoorOptionsHelpText());
  return kExitNormal;
}

int RunLeagueMode(DoorCall& call, InterBbsInfo& league, EchoWallRun& echo, LocalConsole& console,
                  RunMode mode) {
  if (mode == RunMode::Maintenance) {
    return RunMaintenance(call, league, echo, console);
  }
  console.SetAttribute(7);
  console.ClearScreen();
  const InterBbsReportResult report = WriteInterBbsReport(league, call.InterBbsActive);
  if (report.written) {
    AppendEchoReport(call, echo);
  }
  console.WriteText(report.consoleLine);
  return kExitNormal;
}
