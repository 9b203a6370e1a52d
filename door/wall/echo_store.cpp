#include "door/wall/echo_store.h"

#include <sys/stat.h>

#include <cstring>

#include "base/file_names.h"
#include "datastore/data_store_step.h"
#include "door/wall/shown_text.h"
#include "door/wall/store_oneliner.h"
#include "door/wall/wall_window.h"

namespace {

constexpr const char* kStagedWallName = "QuilData.Stp";
constexpr const char* kStagedStateName = "QuilEcho.Stp";

struct Credit {
  std::int32_t writer = -1;
  int lines = 0;
  DosDate date;
  DosTime time;
};

void AddCredit(std::vector<Credit>& credits, std::int32_t writer, int lines, const DosDate& date,
               const DosTime& time) {
  for (Credit& credit : credits) {
    if (credit.writer == writer) {
      credit.lines += lines;
      credit.date = date;
      credit.time = time;
      return;
    }
  }
  credits.push_back({writer, lines, date, time});
}

bool OnWall(const OnelinerFile& wall, std::int16_t bbs) {
  const int stored = StoredCount(wall.GetTotalMessages(0));
  for (int slot = 0; slot < stored; ++slot) {
    if (wall.GetBbs(slot) == bbs) {
      return true;
    }
  }
  return false;
}

// The writer's record with its credits, as the step writes it; empty when it cannot be read.
std::vector<std::uint8_t> CreditedRecord(UserFile& users, const Credit& credit) {
  bool read = false;
  if (users.Open(RecordFile::kReadMode)) {
    read = users.ReadUser(credit.writer);
    users.Close();
  }
  if (!read) {
    return {};
  }
  for (int i = 0; i < credit.lines; ++i) {
    users.Current().IncrementMessages();
  }
  users.Current().SetLastOnDate(credit.date);
  users.Current().SetLastOnTime(credit.time);
  users.Current().SetLastWriteDate(credit.date);
  users.Current().SetLastWriteTime(credit.time);
  return users.SealUser();
}

bool RegularOrMissing(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

std::string EchoStateFileName(const DoorCall& call) {
  return SiblingName(call.OnelinerDataFile.FileName(), kEchoStateFileName);
}

bool LoadEchoState(DoorCall& call, const DataStoreLock& lock, EchoState& state,
                   const WallLog& log) {
  (void)lock;
  int dropped = 0;
  switch (ReadEchoStateFile(EchoStateFileName(call), state, dropped)) {
    case EchoStateRead::Missing:
      return true;
    case EchoStateRead::Unreadable:
      WriteWallLog(log,
                   "Error: Reading quilecho.dbf failed - the file is kept as it is, the "
                   "echo area is not read");
      return false;
    case EchoStateRead::Damaged:
      WriteWallLog(log,
                   "Error: quilecho.dbf is damaged - the file is kept as it is, the echo "
                   "area is not read (remove it to read the area afresh)");
      return false;
    case EchoStateRead::Read:
      break;
  }
  if (dropped > 0) {
    WriteWallLog(
        log, "Warning: quilecho.dbf: " + std::to_string(dropped) + " damaged record(s) dropped");
  }
  return true;
}

bool StoreEchoPosts(DoorCall& call, const DataStoreLock& lock, EchoState& state,
                    const std::vector<EchoWallPost>& posts, std::uint32_t lastRead,
                    const WallLog& log) {
  OnelinerFile& wall = call.OnelinerDataFile;
  UserFile& users = call.UserDataFile;
  if (!wall.ReloadImage()) {
    WriteWallLog(log, "Error: Writting oneliner to database failed");
    return false;
  }
  std::vector<Credit> credits;
  for (const EchoWallPost& post : posts) {
    if (post.lines.empty() || (!post.msgid.empty() && state.HasMsgid(post.msgid))) {
      continue;
    }
    if (!users.Exists()) {
      // The door's own user opens every user file.
      users.FindOrAddUser(kDoorUserName, nullptr, 0);
    }
    const std::int32_t writer = users.FindOrAddUser(post.author.c_str(), nullptr, 0);
    users.Close();
    if (writer < 0) {
      // Nothing is stored: the posts stay unread for the next run.
      WriteWallLog(log, "Error: Could not add echomail user");
      return false;
    }
    const std::int16_t bbs =
        state.SourceNumber(post.source, [&wall](std::int16_t b) { return OnWall(wall, b); });
    for (const EchoWallLine& line : post.lines) {
      char text[kOnelinerBufferSize] = {};
      std::strncpy(text, line.text.c_str(), OnelinerFile::kMaxText);
      BlankControlBytes(text);
      wall.PlaceOneliner(text, line.colour, writer, bbs, post.date, post.time, true);
    }
    AddCredit(credits, writer, static_cast<int>(post.lines.size()), post.date, post.time);
    if (!post.msgid.empty()) {
      state.RememberMsgid(post.msgid);
    }
  }
  state.lastRead = lastRead;

  // Names as the files are found (letter case, links), so the step acts on the files in use.
  const std::string wallName = ResolveFileName(wall.FileName());
  const std::string wallFile = RealFileName(wallName);
  const std::string stateName = ResolveFileName(EchoStateFileName(call));
  const std::string stateFile = RealFileName(stateName);
  if (!RegularOrMissing(wallFile) || !RegularOrMissing(stateFile)) {
    WriteWallLog(log, "Error: Writting oneliner to database failed");
    return false;
  }
  DataStoreStep step(lock);
  const std::string stagedWall = SiblingName(wallFile, kStagedWallName);
  const std::string stagedState = SiblingName(stateFile, kStagedStateName);
  const bool wallChanged = !credits.empty();
  if (wallChanged) {
    step.ReplaceFile(wallName, stagedWall);
  }
  step.ReplaceFile(stateName, stagedState);
  bool uncredited = false;
  if (wallChanged) {
    const std::string userFile = RealFileName(ResolveFileName(users.FileName()));
    for (const Credit& credit : credits) {
      const std::vector<std::uint8_t> record = CreditedRecord(users, credit);
      if (record.empty()) {
        uncredited = true;
        continue;
      }
      step.WriteAt(userFile, UserFile::RecordOffset(credit.writer), record);
    }
  }
  if (!step.Prepare() || (wallChanged && !wall.WriteImageTo(stagedWall, wallFile)) ||
      !WriteEchoStateFile(stagedState, state, stateFile) || !step.Commit()) {
    WriteWallLog(log, "Error: Writting oneliner to database failed");
    return false;
  }
  if (wallChanged) {
    WriteWallLog(log, "Oneliner written to database");
  }
  if (uncredited) {
    WriteWallLog(log, "Error: Updating user record - Open() failed");
  }
  return true;
}
