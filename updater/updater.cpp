#include "updater/updater.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_names.h"
#include "console/text/banner.h"
#include "console/text/local_console.h"
#include "datastore/data_store_lock.h"
#include "datastore/data_store_step.h"
#include "datastore/oneliner_file.h"
#include "datastore/user_file.h"
#include "updater/old_files.h"
#include "updater/user_index_map.h"

namespace {

constexpr const char* kDataFile = "QuilData.Dbf";
constexpr const char* kUserFile = "QuilUser.Dbf";
constexpr const char* kDataTmp = "QuilData.Tmp";
constexpr const char* kUserTmp = "QuilUser.Tmp";
constexpr const char* kDataOld = "QuilData.Old";
constexpr const char* kUserOld = "QuilUser.Old";

void PrintLine(LocalConsole& console, const std::string& text) {
  console.WriteText("\r\n\n     \xFE " + text);
}

void PrintCode(LocalConsole& console, int code) {
  PrintLine(console, UpdaterMessage(code));
}

struct Files {
  OnelinerFileRev1 oldData{kDataFile, RecordFile::kReadMode};
  UserFileRev1 oldUsers{kUserFile, RecordFile::kReadMode};
  OnelinerFile newData{kDataTmp, RecordFile::kWriteMode};
  UserFile newUsers{kUserTmp, RecordFile::kWriteMode};

  void CloseAll() {
    oldData.Close();
    oldUsers.Close();
    newData.Close();
    newUsers.Close();
  }
};

int ConvertDataFile(LocalConsole& console, Files& files, const UserIndexMap& writers) {
  const OnelinerFileRev1& old = files.oldData;
  OnelinerFile& data = files.newData;
  DosDate created = old.GetCreatedDate();
  DosDate today = old.GetTodayDate();
  data.SetCreatedDate(&created);
  data.SetTodayDate(&today);
  data.SetResetDate(0, &created);
  data.SetTotalMessages(0, old.GetTotalMessages());
  data.SetResetMessages(0, old.GetTotalMessages());
  data.SetUsesToday(old.GetUsesToday());
  data.SetTodayMessages(old.GetTodayMessages());

  // The old oneliners go to the newest slots of the wall.
  std::int32_t n = old.GetTotalMessages();
  int first = n < 20 ? 0 : n < 50 ? n - 20 : 30;
  for (int i = 0; i < OnelinerFileRev1::kSlots && i < n; ++i) {
    int slot = first + i;
    data.SetText(slot, old.GetText(i).c_str());
    data.SetWriter(slot, writers.NewIndexOf(old.GetWriter(i)));
    data.SetColour(slot, 7);
    data.SetBbs(slot, 0);
  }

  files.oldData.Close();
  PrintLine(console, "Writting QuilData.Tmp");
  if (!data.Open(-1))
    return kCannotOpenDataTmp;
  if (!data.WriteContents())
    return kCannotWriteDataTmp;
  data.Close();
  return kOk;
}

// Each old record as FindOrAddUser(name, no handle, messages) on the new file would take it: a
// name met before (letter case ignored) adds nothing, any other is appended with its handle
// equal to its name and the default rights. The records go out through one buffered stream and
// the header, with the final count, once at the end.
int ConvertUserFile(LocalConsole& console, Files& files, const UserIndexMap& built) {
  UserFileRev1& old = files.oldUsers;
  UserFile& users = files.newUsers;
  std::int32_t n = old.GetUserCount();
  PrintLine(console, "Writting QuilUser.Tmp");
  if (!users.Open(-1))
    return kCannotOpenUsersTmp;

  LocalConsole::Position counter = console.GetCursor();
  char text[64];
  std::int32_t shown = 0;
  // Without the data file's conversion the map is built here, reading the records once more.
  UserIndexMap own;
  if (!built.Known())
    own.Build(old);
  const UserIndexMap& map = built.Known() ? built : own;
  // Record i (its name and messages) as FindOrAddUser would take it; false when it could not
  // be added.
  const auto take = [&](std::int32_t i, std::string_view name, std::int16_t messages) {
    shown = i + 1;
    if (console.IsTerminal()) {
      console.SetCursor(counter);
      std::snprintf(text, sizeof text, " (Record %li of %li)", static_cast<long>(i + 1),
                    static_cast<long>(n));
      console.WriteText(text);
    }
    const bool first = map.IsFirst(i);
    // A user that cannot be added would be lost from the converted file.
    return !first || users.AppendUserBuffered(name, name, UserFile::kNewUserRights,
                                              static_cast<std::uint16_t>(messages));
  };
  bool added = true;
  const bool whole = ForEachOldBlock(old, n, [&](const std::uint8_t* records, std::int32_t count) {
    for (std::int32_t r = 0; added && r < count; ++r) {
      const std::uint8_t* record =
          records + static_cast<std::size_t>(r) * UserFileRev1::kRecordSize;
      added = take(shown, UserFileRev1::NameOf(record), UserFileRev1::MessagesOf(record));
    }
  });
  // A record that cannot be read repeats the one in the buffer, which is found again and adds
  // nothing; so would all after it (past the end, or beyond what 32-bit offsets reach), so the
  // pass stops there instead of running on a damaged count.
  if (added && !whole)
    added = take(shown, old.NameView(), old.GetMessages());
  if (!added)
    return kCannotWriteUsersTmp;
  if (!console.IsTerminal() && shown > 0) {
    std::snprintf(text, sizeof text, " (Record %li of %li)", static_cast<long>(shown),
                  static_cast<long>(n));
    console.WriteText(text);
  }
  if (!users.WriteHeader())
    return kCannotWriteUsersTmp;
  old.Close();
  users.Close();
  if (users.CloseFailed())
    return kCannotWriteUsersTmp;
  return kOk;
}

// A converted file's replacement: the converted file takes the data file's place, the replaced
// one stays as the backup. A data file that is a symbolic link has its target replaced, the
// backup beside the target.
struct Replacement {
  std::string target, staged, backup;
};

Replacement ReplacementOf(const char* dataName, const char* tmpName, const char* oldName) {
  Replacement r;
  r.target = ResolveFileName(dataName);
  r.staged = ResolveFileName(tmpName);
  r.backup = SiblingName(RealFileName(r.target), ResolveFileName(oldName));
  return r;
}

// The conversion of dataName is not in place: the old file still is, the converted one beside it.
void SayNotReplaced(LocalConsole& console, const char* dataName, const char* tmpName,
                    const std::string& reason) {
  PrintLine(console, std::string("Error: ") + dataName + " was not converted in place: " + reason);
  PrintLine(console, std::string("The converted file is ") + tmpName + "; " + dataName +
                         " is still the old revision");
}

// One run of the updater, in its steps: open the old files, plan the two-file step, convert the
// data file, convert the users, commit the pair. A step that ends the run gives its exit status;
// the files are closed before the step and the lock go.
class UpdaterRun {
 public:
  explicit UpdaterRun(LocalConsole& console) : m_Console(console) {}

  int Run() {
    if (const std::optional<int> status = OpenOldFiles())
      return Finish(*status);
    PlanStep();
    if (const std::optional<int> status = ConvertData())
      return Finish(*status);
    if (const std::optional<int> status = ConvertUsers())
      return Finish(*status);
    return Finish(CommitPair());
  }

 private:
  // Under the data-store lock, the old pair opened and the data file read.
  std::optional<int> OpenOldFiles() {
    Files& files = m_Files;
    if (!files.oldData.Initialise() || !files.oldUsers.Initialise() ||
        !files.newData.Initialise() || !files.newUsers.Initialise()) {
      PrintCode(m_Console, kNoMemory);
      return 1;
    }
    // No door, editor or other updater changes the files while they are converted. Taken before
    // they are opened: a door that starts meanwhile may replace them, and what it leaves is what
    // must be converted. Taken only when both are there, so a run in the wrong directory leaves
    // no lock file behind.
    if (files.oldData.Exists() && files.oldUsers.Exists())
      m_Lock.emplace(kDataFile);
    if (!files.oldData.Open(-1)) {
      PrintCode(m_Console, kCannotOpenData);
      return 1;
    }
    if (!files.oldUsers.Open(-1)) {
      PrintCode(m_Console, kCannotOpenUsers);
      return 1;
    }
    if (!m_Lock)
      m_Lock.emplace(kDataFile);

    PrintLine(m_Console, "Reading QuilData.Dbf");
    if (!files.oldData.ReadContents()) {
      PrintCode(m_Console, kCannotReadData);
      return 1;
    }
    return std::nullopt;
  }

  // Both conversions are put in place as one step, so that after a kill at any moment the next
  // program to take the lock finds the revision 1 pair or the converted pair with its backups.
  // What will be converted is known before anything is written.
  void PlanStep() {
    Files& files = m_Files;
    const bool convertData = files.oldData.GetRevision() == 1;
    const bool convertUsers = files.oldUsers.ReadHeader() && files.oldUsers.GetRevision() == 1;
    m_Data = ReplacementOf(kDataFile, kDataTmp, kDataOld);
    m_Users = ReplacementOf(kUserFile, kUserTmp, kUserOld);
    m_Step.emplace(*m_Lock);
    if (convertData)
      m_Step->ReplaceFile(m_Data.target, m_Data.staged, m_Data.backup);
    if (convertUsers)
      m_Step->ReplaceFile(m_Users.target, m_Users.staged, m_Users.backup);
    // Without the prepared record a kill would leave the *.Tmp files behind, so they are not put
    // in place without it (they wait for the sysop, as when a backup cannot be made). Without the
    // lock there is no record at all, and the commit cannot be recorded either.
    m_Recorded = !(convertData || convertUsers) || m_Step->Prepare() || !m_Lock->IsHeld();
    files.newData.SetStaged(true);
    files.newUsers.SetStaged(true);
    files.newUsers.SetBufferSize(UserFile::kWholeFileBufferSize);
  }

  // QuilData.Tmp written from a data file of revision 1, its backup made ready. A data file
  // already of revision 2 (or of one unknown) is said so and the users go on alone.
  std::optional<int> ConvertData() {
    int code;
    switch (m_Files.oldData.GetRevision()) {
      case 1:
        m_Writers.Build(m_Files.oldUsers);
        code = ConvertDataFile(m_Console, m_Files, m_Writers);
        // Only the first occurrences are needed from here on.
        m_Writers.ReleaseNames();
        break;
      case 2:
        code = kDataUpToDate;
        break;
      default:
        code = kUnsupportedData;
        break;
    }
    if (code != kOk) {
      PrintCode(m_Console, code);
      if (code != kDataUpToDate && code != kUnsupportedData)
        return code;
      return std::nullopt;
    }
    m_DataConverted = true;
    PrintLine(m_Console, "Replacing QuilData.Dbf with QuilData.Tmp");
    // Without it the user file is converted but not put in place, so the pair stays as it was.
    if (!m_Step->MakeBackup(m_Data.target)) {
      SayNotReplaced(m_Console, kDataFile, kDataTmp, std::string(kDataOld) + " could not be made");
      m_DataInPlace = false;
      m_Step->KeepStagedFiles();
    }
    return std::nullopt;
  }

  // QuilUser.Tmp written from a user file of revision 1. When it is not, the data file's
  // conversion goes in place on its own and the run ends.
  std::optional<int> ConvertUsers() {
    PrintLine(m_Console, "Reading QuilUser.Dbf");
    if (!m_Files.oldUsers.ReadHeader()) {
      PrintCode(m_Console, kCannotReadUsers);
      return WithDataAlone(1);
    }
    int code;
    switch (m_Files.oldUsers.GetRevision()) {
      case 1:
        code = ConvertUserFile(m_Console, m_Files, m_Writers);
        break;
      case 2:
        code = kUsersUpToDate;
        break;
      default:
        code = kUnsupportedUsers;
        break;
    }
    if (code != kOk) {
      PrintCode(m_Console, code);
      m_Console.WriteText("\r\n");
      return WithDataAlone(code);
    }
    return std::nullopt;
  }

  // The user file is not converted: the data file's conversion goes in place on its own.
  int WithDataAlone(int status) {
    m_Step->Forget(m_Users.target);
    if (!m_DataConverted || !m_DataInPlace || (m_Recorded && m_Step->Commit()))
      return status;
    SayNotReplaced(m_Console, kDataFile, kDataTmp,
                   m_Recorded ? "it could not be put in place" : NotRecorded());
    m_Step->KeepStagedFiles();
    return kCannotReplace;
  }

  // Both converted files in place, or neither.
  int CommitPair() {
    PrintLine(m_Console, "Replacing QuilUser.Dbf with QuilUser.Tmp");
    std::string notReplaced;
    if (!m_DataInPlace)
      notReplaced = std::string(kDataFile) + " was not replaced";
    else if (!m_Step->MakeBackup(m_Users.target))
      notReplaced = std::string(kUserOld) + " could not be made";
    else if (!m_Recorded)
      notReplaced = NotRecorded();
    else if (!m_Step->Commit())
      notReplaced = "the files could not be replaced";
    if (!notReplaced.empty()) {
      SayNotReplaced(m_Console, kUserFile, kUserTmp, notReplaced);
      // Neither is in place without the other.
      if (m_DataConverted && m_DataInPlace)
        SayNotReplaced(m_Console, kDataFile, kDataTmp,
                       std::string(kUserFile) + " was not replaced");
      m_Step->KeepStagedFiles();
      m_Console.WriteText("\r\n");
      return kCannotReplace;
    }
    PrintLine(m_Console, "Done");
    m_Console.WriteText("\r\n");
    return 0;
  }

  int Finish(int status) {
    m_Files.CloseAll();
    return status;
  }

  static std::string NotRecorded() {
    return std::string(kLockFileName) + " cannot record the replacement";
  }

  LocalConsole& m_Console;
  // Declared in this order, so the step goes before the lock and both after the files closed.
  Files m_Files;
  std::optional<DataStoreLock> m_Lock;
  std::optional<DataStoreStep> m_Step;
  Replacement m_Data;
  Replacement m_Users;
  UserIndexMap m_Writers;
  bool m_DataConverted = false;
  bool m_DataInPlace = true;
  bool m_Recorded = true;  // the prepared record was written (or no record was needed)
};

}  // namespace

const char* UpdaterMessage(int code) {
  switch (code) {
    case kNoMemory:
      return "Error: Not enough memory";
    case kCannotOpenData:
      return "Error: Can not open QuilData.Dbf";
    case kCannotOpenUsers:
      return "Error: Can not open QuilUser.Dbf";
    case kCannotOpenDataTmp:
      return "Error: Can not open QuilData.Tmp";
    case kCannotOpenUsersTmp:
      return "Error: Can not open QuilUser.Tmp";
    case kCannotReadData:
      return "Error: Can not read QuilData.Dbf";
    case kCannotReadUsers:
      return "Error: Can not read QuilUser.Dbf";
    case kCannotWriteDataTmp:
      return "Error: Can not write to QuilData.Tmp";
    case kCannotWriteUsersTmp:
      return "Error: Can not write to QuilUser.Tmp";
    case kDataUpToDate:
      return "Error: QuilData.Dbf already upto date";
    case kUsersUpToDate:
      return "Error: QuilUser.Dbf already upto date";
    case kUnsupportedData:
      return "Error: Unsupported revision of QuilData.Dbf";
    case kUnsupportedUsers:
      return "Error: Unsupported revision of QuilUser.Dbf";
    default:
      return "Error: Unknown error";
  }
}

int RunUpdater(LocalConsole& console) {
  ShowBanner(console, "QUILLBOARD UpDATER", "Datafile updating utility", 1.00f, 0, 95, 96);
  UpdaterRun run(console);
  return run.Run();
}
