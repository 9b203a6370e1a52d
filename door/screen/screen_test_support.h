#pragma once
// Test support for the screens: the kit on its in-memory connection with a caller, a call at its
// defaults on a scratch door directory (its display and bad-words files found there too), and
// the two data files built byte by byte by the shared fixtures. Only tests include it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "door/call/call_buffers.h"
#include "door/call/door_call.h"
#include "door/screen/call_screen.h"
#include "door/wall/wall_log.h"
#include "doorkit/kit.h"
#include "doorkit/kit_test_support.h"
#include "doorkit/kit_testing.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace screen_test {

inline std::uint16_t Get16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(testkit::GetLe(bytes, at, 2));
}

inline std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  return testkit::GetLe(bytes, at, 4);
}

struct Slot {
  std::string text;
  std::int16_t colour = 7;
  std::int32_t writer = -1;
  std::int16_t bbs = 0;
  int year = 1996, day = 7, month = 3;
  int hour = 9, minute = 5, second = 3;
};

// QuilData.Dbf with nothing but what the test sets.
class DataFileBytes {
 public:
  DataFileBytes() { m_File.CreatedDate({}).ResetDate(0, {}); }
  DataFileBytes& UsesToday(std::int32_t n) {
    m_File.UsesToday(n);
    return *this;
  }
  DataFileBytes& TodayMessages(std::int32_t n) {
    m_File.TodayMessages(n);
    return *this;
  }
  DataFileBytes& ResetMessages(int row, std::int32_t n) {
    m_File.ResetMessages(row, n);
    return *this;
  }
  DataFileBytes& TotalMessages(int row, std::int32_t n) {
    m_File.TotalMessages(row, n);
    return *this;
  }
  DataFileBytes& PutSlot(int i, const Slot& slot) {
    m_File.Slot(i, slot.text.substr(0, 76), slot.colour, slot.writer, slot.bbs,
                {slot.year, slot.day, slot.month}, {slot.hour, slot.minute, slot.second, 0});
    return *this;
  }
  // Slots 0 to texts.size() - 1 by this BBS, counted in TotalMessages and ResetMessages.
  DataFileBytes& Wall(const std::vector<Slot>& slots) {
    for (std::size_t i = 0; i < slots.size() && i < 50; ++i) {
      PutSlot(static_cast<int>(i), slots[i]);
    }
    TotalMessages(0, static_cast<std::int32_t>(slots.size()));
    ResetMessages(0, static_cast<std::int32_t>(slots.size()));
    return *this;
  }
  std::string Bytes() const { return m_File.bytes(); }

 private:
  testkit::DataFile m_File;
};

struct User {
  std::string name;
  std::string handle;
  std::uint16_t messages = 0;
  std::uint8_t rights = testkit::kNewUserRights;
};

// QuilUser.Dbf: the 87-byte header and 114-byte records with their CRC-32.
class UserFileBytes {
 public:
  UserFileBytes& Add(const User& user) {
    m_Users.push_back(
        {user.name.substr(0, 40), user.handle.substr(0, 40), user.rights, user.messages});
    return *this;
  }
  // Flips a byte of record i, so its CRC-32 no longer checks.
  UserFileBytes& Damage(int i) {
    m_Damaged.push_back(i);
    return *this;
  }
  std::string Bytes() const {
    std::string bytes = testkit::UserFile(m_Users);
    for (int i : m_Damaged) {
      bytes[RecordAt(i) + 5] ^= 0x55;
    }
    return bytes;
  }
  static std::size_t RecordAt(int i) { return testkit::UserRecordAt(i); }

 private:
  std::vector<testkit::User> m_Users;
  std::vector<int> m_Damaged;
};

// The door's side of a call in one test: a call at its defaults on a scratch door directory and
// the kit running on its memory connection. The settings' display and bad-words files are looked
// for in the scratch directory, so nothing depends on the current directory.
class ScreenTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    Settings& s = m_Call.Settings;
    for (char* name : {s.MAINSCREENFILENAME, s.ENTERSCREENFILENAME, s.HELPSCREENFILENAME,
                       s.TOPWRITERSANSIFILENAME, s.NONWRITERSANSIFILENAME, s.BADWORDSFILENAME}) {
      const std::string inDir = m_Dir.File(name);
      ASSERT_LT(inDir.size(), sizeof s.MAINSCREENFILENAME);
      std::strcpy(name, inDir.c_str());
    }
    Kit().ProgramName = "QUILLBOARD";
    Kit().ProgramVersion = "2.00";
    m_Caller.UserName = "Ann Example";
    m_Caller.UserAlias = "Ann";
    m_Caller.Ansi = true;
    m_Caller.SecurityLevel = 10;
    m_Caller.BbsName = "Quill Point BBS";
    m_Caller.TimeLeft = 60;
  }

  void WriteDataFiles(const DataFileBytes& data, const UserFileBytes& users) {
    ASSERT_TRUE(m_Dir.WriteFile("QuilData.Dbf", data.Bytes()));
    ASSERT_TRUE(m_Dir.WriteFile("QuilUser.Dbf", users.Bytes()));
  }

  // Loads both files as start-up leaves them and reserves the buffers of the call and its screen.
  void LoadDataFiles() {
    OnelinerFile& wall = m_Call.OnelinerDataFile;
    ASSERT_TRUE(wall.Initialise());
    ASSERT_TRUE(wall.Open(RecordFile::kReadMode));
    ASSERT_TRUE(wall.ReadContents());
    wall.Close();
    UserFile& users = m_Call.UserDataFile;
    ASSERT_TRUE(users.Initialise());
    ASSERT_TRUE(users.Open(RecordFile::kReadMode));
    ASSERT_TRUE(users.ReadHeader());
    users.Close();
    ASSERT_TRUE(ReserveScreenBuffers(m_Screen));
    const Settings& s = m_Call.Settings;
    ASSERT_TRUE(ReserveTopTableBuffers(m_Call, s.TOPTABLELENGTH, s.ONELINERLINES));
  }

  // The wall's log lines into the kit's log, as the program hands them.
  static WallLog KitLogSink() {
    return [](const std::string& line) { KitLog(line.c_str()); };
  }

  // Runs body inside the kit; the status of KitExit, -1 when body returned.
  int Run(const std::function<void()>& body) { return KitTestRun(body); }

  const ShadowScreen::Cell& Cell(int row, int column) const {
    return KitTestScreen().At(row, column);
  }
  std::string Text(int row, int column, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) {
      text.push_back(static_cast<char>(Cell(row, column + i).character));
    }
    return text;
  }
  std::vector<int> Attributes(int row, int column, int length) const {
    std::vector<int> attributes;
    for (int i = 0; i < length; ++i) {
      attributes.push_back(Cell(row, column + i).attribute);
    }
    return attributes;
  }
  std::string Screen() const { return KitTestScreen().Dump(); }

  testkit::ScratchDir m_Dir;
  DoorCall m_Call{m_Dir.Path().string()};
  CallScreen m_Screen;
};

}  // namespace screen_test
