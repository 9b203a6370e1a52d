#pragma once
// Test support for the screens: the kit on its in-memory connection with a caller, the door's
// state and settings at their defaults, a scratch folder as the door directory, and the two data
// files built byte by byte (independently of the data store's writers). Only tests include it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "door/config/settings.h"
#include "door/door_state.h"
#include "doorkit/kit.h"
#include "doorkit/kit_testing.h"
#include "tests/support/scratch_dir.h"

namespace screen_test {

inline void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

inline std::uint16_t Get16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

inline std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

// CRC-32 of ZIP, bit by bit.
inline std::uint32_t Crc32Of(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
  }
  return ~crc;
}

// The 83-byte framed title, 0x1A and revision that open both files.
inline void PutRevisionHeader(std::vector<std::uint8_t>& bytes, const char* title, int revision) {
  std::string text = "\n" + std::string(19, ' ') + "\xFE\xFE\xFE" + title + "\xFE\xFE\xFE\n";
  std::memcpy(bytes.data(), text.data(), text.size());
  bytes[80] = 0x1A;
  Put16(bytes, 81, static_cast<std::uint16_t>(revision));
}

struct Slot {
  std::string text;
  std::int16_t colour = 7;
  std::int32_t writer = -1;
  std::int16_t bbs = 0;
  int year = 1996, day = 7, month = 3;
  int hour = 9, minute = 5, second = 3;
};

// QuilData.Dbf, 8845 bytes.
class DataFileBytes {
 public:
  static constexpr std::size_t kSize = 8845;
  static constexpr std::size_t kSlots = 4195;
  static constexpr std::size_t kSlotSize = 93;

  DataFileBytes() : bytes_(kSize, 0) {
    PutRevisionHeader(bytes_, " Quillboard Data File - Revision 2 ", 2);
  }
  DataFileBytes& UsesToday(std::int32_t n) { return Set32(1115, n); }
  DataFileBytes& TodayMessages(std::int32_t n) { return Set32(1119, n); }
  DataFileBytes& ResetMessages(int row, std::int32_t n) { return Set32(1123 + 4 * row, n); }
  DataFileBytes& TotalMessages(int row, std::int32_t n) { return Set32(2147 + 4 * row, n); }
  DataFileBytes& PutSlot(int i, const Slot& slot) {
    const std::size_t at = kSlots + kSlotSize * i;
    std::memset(bytes_.data() + at, 0, 77);
    std::memcpy(bytes_.data() + at, slot.text.data(), std::min<std::size_t>(slot.text.size(), 76));
    Put16(bytes_, at + 77, static_cast<std::uint16_t>(slot.colour));
    Put32(bytes_, at + 79, static_cast<std::uint32_t>(slot.writer));
    Put16(bytes_, at + 83, static_cast<std::uint16_t>(slot.bbs));
    Put16(bytes_, at + 85, static_cast<std::uint16_t>(slot.year));
    bytes_[at + 87] = static_cast<std::uint8_t>(slot.day);
    bytes_[at + 88] = static_cast<std::uint8_t>(slot.month);
    bytes_[at + 89] = static_cast<std::uint8_t>(slot.minute);
    bytes_[at + 90] = static_cast<std::uint8_t>(slot.hour);
    bytes_[at + 91] = 0;
    bytes_[at + 92] = static_cast<std::uint8_t>(slot.second);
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
  std::string Bytes() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  DataFileBytes& Set32(std::size_t at, std::int32_t n) {
    Put32(bytes_, at, static_cast<std::uint32_t>(n));
    return *this;
  }
  std::vector<std::uint8_t> bytes_;
};

struct User {
  std::string name;
  std::string handle;
  std::uint16_t messages = 0;
  std::uint8_t rights = 0x39;  // write, view, download, send
};

// QuilUser.Dbf: the 87-byte header and 114-byte records with their CRC-32.
class UserFileBytes {
 public:
  static constexpr std::size_t kHeader = 87;
  static constexpr std::size_t kRecord = 114;

  UserFileBytes() : bytes_(kHeader, 0) {
    PutRevisionHeader(bytes_, " QUILLBOARD User File - Revision 2 ", 2);
  }
  UserFileBytes& Add(const User& user) {
    std::vector<std::uint8_t> record(kRecord, 0);
    std::memcpy(record.data(), user.name.data(), std::min<std::size_t>(user.name.size(), 40));
    std::memcpy(record.data() + 41, user.handle.data(),
                std::min<std::size_t>(user.handle.size(), 40));
    record[82] = user.rights;
    Put16(record, 92, user.messages);
    Put32(record, 110, Crc32Of(record.data(), 110));
    bytes_.insert(bytes_.end(), record.begin(), record.end());
    ++count_;
    Put32(bytes_, 83, count_);
    return *this;
  }
  // Flips a byte of record i, so its CRC-32 no longer checks.
  UserFileBytes& Damage(int i) {
    bytes_[kHeader + kRecord * i + 5] ^= 0x55;
    return *this;
  }
  std::string Bytes() const { return std::string(bytes_.begin(), bytes_.end()); }
  static std::size_t RecordAt(int i) { return kHeader + kRecord * i; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t count_ = 0;
};

// The door's side of a call in one test: a scratch door directory as the current directory, the
// settings at their defaults and the kit running on its memory connection.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    DoorSettings() = Settings{};
    ResetDoorState();
    Kit().ProgramName = "QUILLBOARD";
    Kit().ProgramVersion = "2.00";
    caller_.UserName = "Ann Example";
    caller_.UserAlias = "Ann";
    caller_.Ansi = true;
    caller_.SecurityLevel = 10;
    caller_.BbsName = "Quill Point BBS";
    caller_.TimeLeft = 60;
  }

  void TearDown() override {
    if (started_) {
      KitTestStop();
    }
    ResetDoorState();
    std::filesystem::current_path(previous_);
  }

  // Starts the kit with caller_ (change it before).
  void StartKit() {
    KitTestOptions options;
    options.caller = caller_;
    ASSERT_TRUE(KitTestStart(options));
    started_ = true;
  }

  void WriteDataFiles(const DataFileBytes& data, const UserFileBytes& users) {
    ASSERT_TRUE(dir_.WriteFile("QuilData.Dbf", data.Bytes()));
    ASSERT_TRUE(dir_.WriteFile("QuilUser.Dbf", users.Bytes()));
  }

  // Loads both files as start-up leaves them and reserves the buffers.
  void LoadDataFiles() {
    ASSERT_TRUE(OnelinerDataFile.Initialise());
    ASSERT_TRUE(OnelinerDataFile.Open(RecordFile::kReadMode));
    ASSERT_TRUE(OnelinerDataFile.ReadContents());
    OnelinerDataFile.Close();
    ASSERT_TRUE(UserDataFile.Initialise());
    ASSERT_TRUE(UserDataFile.Open(RecordFile::kReadMode));
    ASSERT_TRUE(UserDataFile.ReadHeader());
    UserDataFile.Close();
    ASSERT_TRUE(ReserveWorkingBuffers());
    const Settings& s = DoorSettings();
    ASSERT_TRUE(
        ReserveTopTableBuffers(UserDataFile.GetUserCount(), s.TOPTABLELENGTH, s.ONELINERLINES));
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
  // True when some log line ends with text.
  bool Logged(const std::string& text) const {
    for (const std::string& line : KitTestLogLines()) {
      if (line.size() >= text.size() &&
          line.compare(line.size() - text.size(), text.size(), text) == 0) {
        return true;
      }
    }
    return false;
  }
  std::string Screen() const { return KitTestScreen().Dump(); }

  testkit::ScratchDir dir_;
  KitCaller caller_;

 private:
  std::filesystem::path previous_;
  bool started_ = false;
};

}  // namespace screen_test
