#include "door/local_modes.h"

#include <filesystem>
#include <string>

#include "base/file_names.h"
#include "datastore/banner.h"
#include "datastore/data_store_lock.h"
#include "door/config/door_options.h"
#include "door/interbbs/interbbs_report.h"
#include "door/interbbs/league_exchange.h"
#include "door/league_steps.h"
#include "door/wall/wall_log.h"
#include "doorkit/kit.h"

namespace {

constexpr int kExitNormal = 10;
constexpr int kExitDataFilesNotLoaded = 12;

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

int RunMaintenance(DoorCall& call, InterBbsInfo& league, LocalConsole& console) {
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
    return kExitNormal;
  }
  if (!LoadDataFilesWithoutCaller(call, log)) {
    console.WriteText(
        "Error: Can not load QuilData.Dbf and QuilUser.Dbf - no InterBBS messages collected "
        "(see Quillbrd.Log)\r\n");
    return kExitDataFilesNotLoaded;
  }
  ConsoleLeagueOutput output(console);
  ProcessInterBbsMail(league, call.OwnNodeIndex, call.Settings, *WallLeagueStore(call), output);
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

int RunLeagueMode(DoorCall& call, InterBbsInfo& league, LocalConsole& console, RunMode mode) {
  if (mode == RunMode::Maintenance) {
    return RunMaintenance(call, league, console);
  }
  console.SetAttribute(7);
  WriteInterBbsReport(league, call.InterBbsActive, console);
  return kExitNormal;
}
