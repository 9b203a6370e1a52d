#include "door/wall/data_file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include "door/call/door_call.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testkit::Bytes;

// What a case puts under a data file's name, given the file's whole bytes of revision 2 and of
// revision 1.
using Setup = std::function<void(const testkit::ScratchDir& dir, const std::string& name,
                                 const Bytes& current, const Bytes& old)>;

void Put(const testkit::ScratchDir& dir, const std::string& name, const Bytes& bytes) {
  ASSERT_TRUE(dir.WriteFile(name, bytes));
}

struct Case {
  const char* name;
  Setup setup;
  DataFileRead expected;
  int revision;  // after the read; -1: not looked at
};

const Case kCases[] = {
    {"no file", [](auto&, auto&, auto&, auto&) {}, DataFileRead::Missing, 0},
    {"an empty file", [](auto& dir, auto& name, auto&, auto&) { Put(dir, name, ""); },
     DataFileRead::Missing, 0},
    {"a whole file", [](auto& dir, auto& name, auto& current, auto&) { Put(dir, name, current); },
     DataFileRead::Read, 2},
    {"a whole file named in capitals",
     [](auto& dir, auto& name, auto& current, auto&) {
       std::string upper = name;
       for (char& c : upper)
         c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       Put(dir, upper, current);
     },
     DataFileRead::Read, 2},
    {"a whole file of revision 1",
     [](auto& dir, auto& name, auto&, auto& old) { Put(dir, name, old); }, DataFileRead::Read, 1},
    {"a short file with its revision",
     [](auto& dir, auto& name, auto& current, auto&) {
       Put(dir, name, current.substr(0, current.size() - 1));
     },
     DataFileRead::Short, 2},
    {"a file too short for its revision",
     [](auto& dir, auto& name, auto& current, auto&) { Put(dir, name, current.substr(0, 82)); },
     DataFileRead::Unreadable, -1},
    {"a folder",
     [](auto& dir, auto& name, auto&, auto&) { fs::create_directory(dir.Path() / name); },
     DataFileRead::Unreadable, -1},
    {"a FIFO",
     [](auto& dir, auto& name, auto&, auto&) {
       ASSERT_EQ(::mkfifo(dir.File(name).c_str(), 0600), 0);
     },
     DataFileRead::Unreadable, -1},
    {"a link to nothing",
     [](auto& dir, auto& name, auto&, auto&) {
       fs::create_symlink(dir.Path() / "nowhere", dir.Path() / name);
     },
     DataFileRead::Unreadable, -1},
    {"a link to a whole file",
     [](auto& dir, auto& name, auto& current, auto&) {
       Put(dir, "elsewhere", current);
       fs::create_symlink(dir.Path() / "elsewhere", dir.Path() / name);
     },
     DataFileRead::Read, 2},
};

// Runs every case on one of the two files, reading it through the call's file.
template <typename Read>
void RunCases(const std::string& name, const Bytes& current, const Bytes& old, Read read) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(name + ": " + c.name);
    testkit::ScratchDir dir;
    c.setup(dir, name, current, old);
    DoorCall call(dir.Path().string());
    const auto [result, revision] = read(call);
    EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.expected));
    if (c.revision != -1) {
      EXPECT_EQ(revision, c.revision);
    }
  }
}

}  // namespace

TEST(DataFileRead, OnelinerFileInEveryStateItCanBeFound) {
  testkit::DataFile wall;
  wall.Slot(0, "On the wall", 2, 1, 0);
  Bytes old = wall.bytes();
  old.replace(81, 2, std::string("\x01\x00", 2));
  RunCases("QuilData.Dbf", wall.bytes(), old, [](DoorCall& call) {
    const DataFileRead result = ReadDataFile(call.OnelinerDataFile);
    return std::pair{result, static_cast<int>(call.OnelinerDataFile.GetRevision())};
  });
}

TEST(DataFileRead, UserFileInEveryStateItCanBeFound) {
  const Bytes current = testkit::UserFile({{"Quillboard", ""}, {"Ann Writer", "Ann"}});
  const Bytes old = testkit::UserFile({{"Quillboard", ""}}, 1);
  RunCases("QuilUser.Dbf", current.substr(0, testkit::kUserHeaderSize),
           old.substr(0, testkit::kUserHeaderSize), [](DoorCall& call) {
             const DataFileRead result = ReadDataFile(call.UserDataFile);
             return std::pair{result, static_cast<int>(call.UserDataFile.GetRevision())};
           });
}

TEST(DataFileRead, AWholeReadBringsTheContentsIn) {
  testkit::ScratchDir dir;
  testkit::DataFile wall;
  wall.Slot(3, "Fourth slot", 2, 1, 0).UsesToday(7);
  ASSERT_TRUE(dir.WriteFile("QuilData.Dbf", wall.bytes()));
  ASSERT_TRUE(dir.WriteFile("QuilUser.Dbf",
                            testkit::UserFile({{"Quillboard", ""}, {"Ann Writer", "Ann"}})));
  DoorCall call(dir.Path().string());
  ASSERT_EQ(ReadDataFile(call.OnelinerDataFile), DataFileRead::Read);
  ASSERT_EQ(ReadDataFile(call.UserDataFile), DataFileRead::Read);
  EXPECT_EQ(call.OnelinerDataFile.GetUsesToday(), 7);
  EXPECT_EQ(call.UserDataFile.GetUserCount(), 2);
  // Reading changes nothing on disk.
  EXPECT_EQ(dir.ReadFile("QuilData.Dbf"), wall.bytes());
}
