#pragma once
// The wall and one user record changed as one step: a oneliner stored with its writer's credit,
// a deletion that lowers its writer's count. After a kill at any moment the next program to take
// the data-store lock finds both changes made or neither.

#include <cstdint>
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

// The same for a batch: the wall image, every record given (its index and the bytes SealUser
// gave) and the removal of each file of removals, as one commit. False as above.
using SealedUserRecord = std::pair<std::int32_t, std::vector<std::uint8_t>>;
bool CommitWallRecordsAndRemovals(DoorCall& call, const DataStoreLock& lock,
                                  const std::vector<SealedUserRecord>& records,
                                  const std::vector<std::string>& removals);

// True when the call's user file can be opened for update, so that a record can be written.
bool UserFileWritable(DoorCall& call);
