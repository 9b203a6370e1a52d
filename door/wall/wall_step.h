#pragma once
// The wall and one user record changed as one step: a oneliner stored with its writer's credit,
// a deletion that lowers its writer's count. After a kill at any moment the next program to take
// the data-store lock finds both changes made or neither.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datastore/data_store_lock.h"
#include "door/call/door_call.h"

// With lock held on the call's data files: the call's wall image takes the place of QuilData.Dbf
// and, when record is 0 or more, the user file's record buffer is written at that index, both
// together. True when the step is committed, also when a rename failed after it was decided
// (the next lock taker then finishes it); false when the wall cannot be written (both files stay
// as they were).
bool CommitWallAndRecord(DoorCall& call, const DataStoreLock& lock, std::int32_t record);

// A file of the door directory replaced in the same commit: write puts its new contents into
// the staged file given (its permissions from modeOf when that exists); false when it cannot.
struct StagedReplacement {
  std::string target;  // the file's name
  std::string staged;  // the name of its new contents beside it, within the step
  std::function<bool(const std::string& staged, const std::string& modeOf)> write;
};

// The same for a batch: the wall image, every record given (its index and the bytes SealUser
// gave), the removal of each file of removals and the replacement of each file of replaced, as
// one commit. False as above.
using SealedUserRecord = std::pair<std::int32_t, std::vector<std::uint8_t>>;
bool CommitWallRecordsAndRemovals(DoorCall& call, const DataStoreLock& lock,
                                  const std::vector<SealedUserRecord>& records,
                                  const std::vector<std::string>& removals,
                                  const std::vector<StagedReplacement>& replaced = {});

// Reads the writer's record into the user file's buffer and credits it there with count
// oneliners (Messages up by count, both date and time stamps set to the last one's); sealed then
// holds the record as the step writes it. False when the record cannot be read.
bool CreditedUserRecord(UserFile& users, std::int32_t writer, int count, const DosDate& date,
                        const DosTime& time, std::vector<std::uint8_t>& sealed);

// True when the call's user file can be opened for update, so that a record can be written.
bool UserFileWritable(DoorCall& call);
