#pragma once
// Test support for the wall: a call's data files loaded as start-up leaves them. Only tests
// include it.

#include <gtest/gtest.h>

#include "door/call/call_buffers.h"
#include "door/call/door_call.h"
#include "door/wall/data_file_read.h"

namespace wall_test {

// Reads both data files of call (they must be there and whole), reserves its buffers and takes
// record 0 as the door's own user.
inline void LoadDataFiles(DoorCall& call) {
  ASSERT_EQ(ReadDataFile(call.OnelinerDataFile), DataFileRead::Read);
  ASSERT_EQ(ReadDataFile(call.UserDataFile), DataFileRead::Read);
  const Settings& s = call.Settings;
  ASSERT_TRUE(ReserveTopTableBuffers(call, s.TOPTABLELENGTH, s.ONELINERLINES));
  call.DoorUserIndex = 0;
}

}  // namespace wall_test
