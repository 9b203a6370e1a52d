#include "editor/compact_user_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/file_names.h"
#include "datastore/data_store_lock.h"
#include "datastore/data_store_step.h"

namespace {

// Copies the unmarked records; newIndex gets each old record's new index, or -1.
bool CopyKeptUsers(EditorSession& session, std::vector<std::int32_t>* newIndex) {
  UserFile& users = session.users;
  UserFile& temp = session.temp;
  if (!users.Open(UserFile::kReadMode))
    return false;
  if (!users.ReadHeader() || users.GetRevision() != 2 || users.GetUserCount() < 0 ||
      users.GetUserCount() > UserRecordsThatFit(session.names.users)) {
    users.Close();
    return false;
  }
  const std::int32_t count = users.GetUserCount();
  std::error_code ignored;
  std::filesystem::remove(session.names.temp, ignored);
  // A fresh header copy: the temporary file counts from 0.
  temp.SetStaged(true);
  temp.SetBufferSize(UserFile::kWholeFileBufferSize);
  if (!temp.Initialise() || !temp.Open(UserFile::kUpdateMode)) {
    users.Close();
    return false;
  }
  // The records are read a block at a time and checked together, each kept one built in the
  // stream's buffer; the header with the final count is written once at the end (also when
  // every user was removed).
  bool ok = true;
  newIndex->assign(static_cast<std::size_t>(count), -1);
  bool valid[UserFile::kMaxBlockRecords];
  bool keep[UserFile::kMaxBlockRecords];
  const std::int32_t scanned = users.ScanRecords(0, [&](const UserFile::RecordBlock& block) {
    users.CheckRecords(block, valid);
    std::int32_t kept = 0;
    for (std::int32_t r = 0; r < block.count; ++r) {
      keep[r] = !session.IsMarked(block.first + r);
      // A kept record that does not check would be lost from the compacted file.
      if (keep[r] && !valid[r]) {
        ok = false;
        return false;
      }
      kept += keep[r] ? 1 : 0;
    }
    if (temp.AppendKeptUsersBuffered(block, keep, newIndex->data() + block.first) != kept) {
      ok = false;
      return false;
    }
    return true;
  });
  // Records the scan did not reach could not be read: only removed ones may be among them.
  for (std::int32_t record = scanned; ok && record < count; ++record)
    ok = session.IsMarked(record);
  ok = ok && temp.WriteHeader();
  users.Close();
  temp.Close();
  ok = ok && !temp.CloseFailed() && !users.CloseFailed();
  if (!ok)
    std::filesystem::remove(session.names.temp, ignored);
  return ok;
}

enum class WallState { kAbsent, kRenumbered, kUnreadable };

// Loads QuilData.Dbf into data and renumbers the writers of the oneliners on the wall. A file of
// another revision counts as absent: the door starts it afresh.
WallState RenumberWriters(OnelinerFile& data, const std::vector<std::int32_t>& newIndex) {
  if (!data.Exists())
    return WallState::kAbsent;
  if (!data.Initialise() || !data.Open(OnelinerFile::kReadMode))
    return WallState::kUnreadable;
  const bool read = data.ReadContents();
  data.Close();
  if (data.GetRevision() != 2)
    return read ? WallState::kAbsent : WallState::kUnreadable;
  if (!read)
    return WallState::kUnreadable;
  const std::int32_t total = data.GetTotalMessages(0);
  const int slots = total < 0 ? 0 : (total < OnelinerFile::kSlots ? total : OnelinerFile::kSlots);
  for (int slot = 0; slot < slots; ++slot) {
    const std::int32_t writer = data.GetWriter(slot);
    if (writer < 0)
      continue;
    const bool known = static_cast<std::size_t>(writer) < newIndex.size();
    data.SetWriter(slot, known ? newIndex[static_cast<std::size_t>(writer)] : -1);
  }
  return WallState::kRenumbered;
}

}  // namespace

bool CompactUserFile(EditorSession& session) {
  const EditorFileNames& names = session.names;
  DataStoreLock lock(names.users);
  // The new user file and the renumbered wall take the old ones' places as one step, so that a
  // kill at any moment leaves writers that name the right users.
  DataStoreStep step(lock);
  step.ReplaceFile(names.users, names.temp, names.old);
  if (!step.Prepare())
    return false;
  std::vector<std::int32_t> newIndex;
  if (!CopyKeptUsers(session, &newIndex))
    return false;
  const WallState wall = RenumberWriters(session.data, newIndex);
  if (wall == WallState::kUnreadable)
    return false;
  if (wall == WallState::kRenumbered) {
    const std::string staged = SiblingName(RealFileName(names.data), "QuilData.Stp");
    if (staged.size() > RecordFile::kMaxFileName)
      return false;  // a file object could not name it
    step.ReplaceFile(names.data, staged);
    if (!step.Prepare())
      return false;
    if (!WriteWallTo(session.data, staged))
      return false;
  }
  return step.Commit();
}
