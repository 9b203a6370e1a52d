#include "door/local_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/file_names.h"
#include "console/text/banner.h"
#include "door/config/door_options.h"
#include "door/echomail_steps.h"
#include "door/exit_status.h"
#include "door/interbbs/interbbs_report.h"
#include "door/interbbs/league_exchange.h"
#include "door/interbbs/league_off_reason.h"
#include "door/league_steps.h"
#include "door/wall/data_files_without_caller.h"
#include "doorkit/kit.h"

namespace {

// Where a league mode writes: its output, and its errors. Quiet, the output goes nowhere and
// the errors, with every "Error: " line logged, to standard error.
class LeagueConsoles {
 public:
  LeagueConsoles(LocalConsole& console, bool quiet)
      : m_Nowhere(quiet ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1),
        m_Silent(m_Nowhere, LocalConsole::Output::kPlain),
        m_StandardError(2),
        m_Output(quiet ? m_Silent : console),
        m_Errors(quiet ? m_StandardError : console),
        m_Quiet(quiet) {}
  ~LeagueConsoles() {
    if (m_Nowhere >= 0) {
      ::close(m_Nowhere);
    }
  }
  LeagueConsoles(const LeagueConsoles&) = delete;
  LeagueConsoles& operator=(const LeagueConsoles&) = delete;

  LocalConsole& Output() { return m_Output; }
  LocalConsole& Errors() { return m_Errors; }
  // A line for the log; an error line also reaches standard error when quiet.
  void Log(const std::string& line) {
    KitLog(line.c_str());
    if (m_Quiet && line.rfind("Error: ", 0) == 0) {
      m_Errors.WriteText(line + "\r\n");
    }
  }

 private:
  int m_Nowhere;
  LocalConsole m_Silent;
  LocalConsole m_StandardError;
  LocalConsole& m_Output;
  LocalConsole& m_Errors;
  bool m_Quiet;
};

// Progress on the console and log lines in the door's log. A line that ends in a lone carriage
// return is overwritten by the next one on a terminal; in a file or a mail from cron it ends its
// line instead, so every message processed stays readable.
class ConsoleLeagueOutput : public LeagueOutput {
 public:
  ConsoleLeagueOutput(LocalConsole& console, LeagueConsoles& consoles)
      : m_Console(console), m_Consoles(consoles) {}
  void Progress(const std::string& text) override {
    if (!m_Console.IsTerminal() && !text.empty() && text.back() == '\r') {
      m_Console.WriteText(text + "\n");
    } else {
      m_Console.WriteText(text);
    }
  }
  void Log(const std::string& line) override { m_Consoles.Log(line); }

 private:
  LocalConsole& m_Console;
  LeagueConsoles& m_Consoles;
};

// The echo area's new posts, with their count on the console.
void CollectEchoInMaintenance(DoorCall& call, EchoWallRun& echo, LeagueConsoles& consoles,
                              const WallLog& log) {
  const EchoConfig& config = echo.config;
  if (!config.Usable()) {
    KitLog(config.problem.c_str());
    consoles.Errors().WriteText(config.problem + "\r\n");
    return;
  }
  if (!config.read) {
    return;
  }
  consoles.Output().WriteText("Reading echo area " + config.area + "\r\n");
  int stored = 0;
  const bool read = CollectEchoArea(call, echo, log, &stored);
  // An area read only in part is an error to tell even a quiet run.
  (read ? consoles.Output() : consoles.Errors())
      .WriteText(std::to_string(stored) + " echomail oneliner(s) stored" +
                 (read ? "" : " - the area was not read to its end (see Quillbrd.Log)") + "\r\n");
}

int RunMaintenance(DoorCall& call, InterBbsInfo& league, EchoWallRun& echo,
                   LeagueConsoles& consoles) {
  LocalConsole& console = consoles.Output();
  console.ClearScreen();
  KitControl& kit = Kit();
  kit.LogEnabled = true;
  kit.LogFileName = kDoorLogFileName;
  const WallLog log = [&consoles](const std::string& line) { consoles.Log(line); };
  console.SetAttribute(7);
  if (!call.InterBbsActive) {
    // Netmail for this BBS waits until the configuration names it. A BBS in no league that runs
    // /MAINT for its echomail wall has no BBS.Cfg at all: nothing wrong for a quiet run to tell.
    const bool inNoLeague =
        echo.config.enabled && league.LastResult() == InterBbsResult::CannotOpenSystemConfig;
    for (const std::string& reason : LeagueOffReason(league, false)) {
      KitLog(reason.c_str());
      (inNoLeague ? console : consoles.Errors()).WriteText(reason + "\r\n");
    }
    console.WriteText("You are not currently in a league\r\n");
    if (!echo.config.enabled) {
      return kExitNormal;
    }
  }
  if (!LoadDataFilesWithoutCaller(call, log)) {
    consoles.Errors().WriteText(
        "Error: Can not load QuilData.Dbf and QuilUser.Dbf - no InterBBS messages collected "
        "(see Quillbrd.Log)\r\n");
    return kExitStartupFailed;
  }
  if (call.InterBbsActive) {
    ConsoleLeagueOutput output(console, consoles);
    ProcessInterBbsMail(league, call.OwnNodeIndex, call.Settings, *WallLeagueStore(call), output);
    if (console.GetCursor().column != 1) {
      console.WriteText("\r\n");
    }
  }
  if (echo.config.enabled) {
    CollectEchoInMaintenance(call, echo, consoles, log);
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
                  RunMode mode, bool quiet) {
  LeagueConsoles consoles(console, quiet);
  if (mode == RunMode::Maintenance) {
    return RunMaintenance(call, league, echo, consoles);
  }
  consoles.Output().SetAttribute(7);
  consoles.Output().ClearScreen();
  const InterBbsReportResult report = WriteInterBbsReport(league, call.InterBbsActive);
  if (report.written) {
    AppendEchoReport(call, echo);
  }
  // Where the report went is output; that it could not be written is an error.
  (report.written ? consoles.Output() : consoles.Errors()).WriteText(report.consoleLine);
  for (const std::string& reason : LeagueOffReason(league, call.InterBbsActive)) {
    consoles.Errors().WriteText(reason + "\r\n");
  }
  return kExitNormal;
}
