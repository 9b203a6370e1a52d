#include "door/wall/echo_store.h"

#include <cstring>

#include "base/file_names.h"
#include "door/wall/shown_text.h"
#include "door/wall/store_oneliner.h"
#include "door/wall/wall_step.h"
#include "door/wall/wall_window.h"

namespace {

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

bool BbsOnWall(const OnelinerFile& wall, std::int16_t bbs) {
  const int stored = StoredCount(wall.GetTotalMessages(0));
  for (int slot = 0; slot < stored; ++slot) {
    if (wall.GetBbs(slot) == bbs) {
      return true;
    }
  }
  return false;
}

// After a store that failed: the wall image is the file's again and the state as loaded, so the
// next store starts from what is on disk.
void Restore(DoorCall& call, EchoState& state, const EchoState& before) {
  state = before;
  call.OnelinerDataFile.Initialise();
  call.OnelinerDataFile.ReloadImage();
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
                    UserNameIndex& writers, const std::vector<EchoWallPost>& posts,
                    std::uint32_t lastRead, const WallLog& log) {
  OnelinerFile& wall = call.OnelinerDataFile;
  UserFile& users = call.UserDataFile;
  if (!wall.ReloadImage()) {
    WriteWallLog(log, "Error: Writting oneliner to database failed");
    return false;
  }
  const EchoState before = state;
  std::vector<Credit> credits;
  for (const EchoWallPost& post : posts) {
    if (post.lines.empty() || (!post.msgid.empty() && state.HasMsgid(post.msgid))) {
      continue;
    }
    if (!users.Exists()) {
      // The door's own user opens every user file.
      users.FindOrAddUser(kDoorUserName, nullptr, 0);
    }
    const std::int32_t writer = writers.FindOrAddUser(post.author.c_str(), nullptr, 0);
    users.Close();
    if (writer < 0) {
      // Nothing is stored: the posts stay unread for the next run.
      WriteWallLog(log, "Error: Could not add echomail user");
      Restore(call, state, before);
      return false;
    }
    const std::int16_t bbs =
        state.SourceNumber(post.source, [&wall](std::int16_t b) { return BbsOnWall(wall, b); });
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

  std::vector<SealedUserRecord> records;
  bool uncredited = false;
  const bool usersWritable = credits.empty() || UserFileWritable(call);
  for (const Credit& credit : credits) {
    std::vector<std::uint8_t> sealed;
    if (usersWritable &&
        CreditedUserRecord(users, credit.writer, credit.lines, credit.date, credit.time, sealed)) {
      records.emplace_back(credit.writer, std::move(sealed));
    } else {
      uncredited = true;
    }
  }
  const StagedReplacement stateFile{EchoStateFileName(call), kStagedStateName,
                                    [&state](const std::string& staged, const std::string& modeOf) {
                                      return WriteEchoStateFile(staged, state, modeOf);
                                    }};
  const bool committed = CommitWallRecordsAndRemovals(call, lock, records, {}, {stateFile});
  // The credits wrote no name and no record that did not read before.
  writers.KeepAfterOwnWrites();
  if (!committed) {
    WriteWallLog(log, "Error: Writting oneliner to database failed");
    Restore(call, state, before);
    return false;
  }
  if (!credits.empty()) {
    WriteWallLog(log, "Oneliner written to database");
  }
  if (uncredited) {
    WriteWallLog(log, "Error: Updating user record - Open() failed");
  }
  return true;
}
