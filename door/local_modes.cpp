#include "door/local_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/file_names.h"
#include "datastore/banner.h"
#include "datastore/data_store_lock.h"
#include "door/config/door_options.h"
#include "door/interbbs/interbbs_report.h"
#include "door/interbbs/league_exchange.h"
#include "door/interbbs/league_off_reason.h"
#include "door/league_steps.h"
#include "doorkit/kit.h"

namespace {

constexpr int kExitNormal = 10;
constexpr int kExitDataFilesNotLoaded = 12;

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

// Something that is no plain file is there all the same: reading it fails and says so.
bool HasContents(const RecordFile& file) {
  std::error_code error;
  const std::filesystem::path path = ResolveFileName(file.FileName());
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) {
    return false;
  }
  return !std::filesystem::is_regular_file(status) || std::filesystem::file_size(path, error) > 0;
}

// Reads one data file that is there through read (the image or the header); a missing or empty
// one is left to the first store, which writes it afresh.
template <typename File, typename Read>
bool LoadDataFile(File& file, Read read, const std::string& shownName, const WallLog& log) {
  if (!file.Initialise()) {
    WriteWallLog(log, "Error: Not enough memory");
    return false;
  }
  if (!HasContents(file)) {
    return true;
  }
  const bool wasRead = file.Open(RecordFile::kReadMode) && read(file);
  file.Close();
  if (!wasRead) {
    WriteWallLog(log, "Error: Reading " + shownName + " failed - the file is kept as it is");
    return false;
  }
  if (file.GetRevision() != 2) {
    WriteWallLog(log, "Error: " + shownName +
                          " is of another revision - the file is kept as it is (run "
                          "quillboard-updater)");
    return false;
  }
  return true;
}

bool LoadDataFilesWithoutCaller(DoorCall& call, const WallLog& log) {
  DataStoreLock lock(call.UserDataFile.FileName());
  return LoadDataFile(
             call.OnelinerDataFile, [](OnelinerFile& f) { return f.ReadContents(); },
             "quildata.dbf", log) &&
         LoadDataFile(
             call.UserDataFile, [](UserFile& f) { return f.ReadHeader(); }, "quiluser.dbf", log);
}

int RunMaintenance(DoorCall& call, InterBbsInfo& league, LeagueConsoles& consoles) {
  LocalConsole& console = consoles.Output();
  console.ClearScreen();
  KitControl& kit = Kit();
  kit.LogEnabled = true;
  kit.LogFileName = kDoorLogFileName;
  const WallLog log = [&consoles](const std::string& line) { consoles.Log(line); };
  console.SetAttribute(7);
  if (!call.InterBbsActive) {
    // Netmail for this BBS waits until the configuration names it.
    for (const std::string& reason : LeagueOffReason(league, false)) {
      KitLog(reason.c_str());
      consoles.Errors().WriteText(reason + "\r\n");
    }
    console.WriteText("You are not currently in a league\r\n");
    return kExitNormal;
  }
  if (!LoadDataFilesWithoutCaller(call, log)) {
    consoles.Errors().WriteText(
        "Error: Can not load QuilData.Dbf and QuilUser.Dbf - no InterBBS messages collected "
        "(see Quillbrd.Log)\r\n");
    return kExitDataFilesNotLoaded;
  }
  ConsoleLeagueOutput output(console, consoles);
  ProcessInterBbsMail(league, call.OwnNodeIndex, call.Settings, WallLeagueStore(call, log), output);
  if (console.GetCursor().column != 1) {
    console.WriteText("\r\n");
  }
  return kExitNormal;
}

}  // namespace

int RunHelpMode(LocalConsole& console) {
  ShowBanner(console, kProgramName, kProgramDescription, kProgramVersion, kProgramBeta,
             kCopyrightFirstYear, kCopyrightSecondYear);
  console.SetAttribute(7);
  console.WriteText(DoorOptionsHelpText());
  return kExitNormal;
}

int RunLeagueMode(DoorCall& call, InterBbsInfo& league, LocalConsole& console, RunMode mode,
                  bool quiet) {
  LeagueConsoles consoles(console, quiet);
  if (mode == RunMode::Maintenance) {
    return RunMaintenance(call, league, consoles);
  }
  consoles.Output().SetAttribute(7);
  if (!WriteInterBbsReport(league, call.InterBbsActive, consoles.Output()) && quiet) {
    consoles.Errors().WriteText("Error: Writting " + std::string(kInterBbsReportFileName) + "\r\n");
  }
  for (const std::string& reason : LeagueOffReason(league, call.InterBbsActive)) {
    consoles.Errors().WriteText(reason + "\r\n");
  }
  return kExitNormal;
}
