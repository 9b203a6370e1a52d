#include "editor/user_record_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "console/window/fake_console.h"
#include "editor/editor_session.h"
#include "tests/support/scratch_dir.h"

namespace {

class UserRecordScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Dir = m_Scratch.Path();
    m_Names.data = (m_Dir / "QuilData.Dbf").string();
    m_Names.users = (m_Dir / "QuilUser.Dbf").string();
    m_Names.temp = (m_Dir / "QuilUser.Tmp").string();
    m_Names.old = (m_Dir / "QuilUser.Old").string();
  }

  void WriteUsers(const std::vector<std::pair<std::string, std::uint16_t>>& users) {
    std::filesystem::remove(m_Names.users);
    UserFile file(m_Names.users.c_str(), 0);
    ASSERT_TRUE(file.Initialise());
    ASSERT_TRUE(file.Open(UserFile::kUpdateMode));
    for (const auto& [name, messages] : users) {
      file.Current().SetName(name.c_str());
      file.Current().SetHandle(name.c_str());
      file.Current().SetRights(UserFile::kNewUserRights);
      file.Current().SetMessages(messages);
      ASSERT_TRUE(file.AppendUser());
    }
    file.Close();
  }

  struct Record {
    std::string name;
    std::uint16_t messages = 0;
    bool deleteRight = false;
  };
  // A record as the file holds it.
  Record ReadUser(std::int32_t record) {
    UserFile file(m_Names.users.c_str(), 0);
    EXPECT_TRUE(file.Initialise());
    EXPECT_TRUE(file.Open(UserFile::kReadMode));
    EXPECT_TRUE(file.ReadUser(record));
    file.Close();
    const UserRecordView user = file.Current();
    return Record{std::string(user.Name()), user.Messages(), user.DeleteOneliners()};
  }

  void CreditInFile(std::int32_t record, int times) {
    UserFile file(m_Names.users.c_str(), 0);
    ASSERT_TRUE(file.Initialise());
    ASSERT_TRUE(file.Open(UserFile::kReadWriteMode));
    ASSERT_TRUE(file.ReadUser(record));
    for (int i = 0; i < times; ++i)
      file.Current().IncrementMessages();
    ASSERT_TRUE(file.WriteUser(record));
    file.Close();
  }

  testkit::ScratchDir m_Scratch;
  std::filesystem::path m_Dir;
  EditorFileNames m_Names;
};

TEST_F(UserRecordScreenTest, SaveKeepsWhatADoorWroteMeanwhile) {
  WriteUsers({{"Quillboard", 0}, {"Ann Smith", 10}, {"Bob Jones", 20}});
  FakeConsole console;
  EditorSession session(m_Names);
  session.console = &console;
  ASSERT_TRUE(session.users.Initialise());
  console.Type("]4");  // record 1: give Ann the delete right
  console.Then([&] { CreditInFile(1, 5); });
  console.Type("]");
  console.Type("\x1b");
  UserRecordScreen(session);
  const Record ann = ReadUser(1);
  EXPECT_EQ(ann.name, "Ann Smith");
  EXPECT_TRUE(ann.deleteRight);
  EXPECT_EQ(ann.messages, 15);
}

TEST_F(UserRecordScreenTest, SaveFindsAUserWhoMovedByName) {
  WriteUsers({{"Quillboard", 0}, {"Ann Smith", 10}, {"Bob Jones", 20}});
  FakeConsole console;
  EditorSession session(m_Names);
  session.console = &console;
  ASSERT_TRUE(session.users.Initialise());
  console.Type("]]9");  // record 2: Bob's count
  console.Type(
      "\x08\x08"
      "42\r");
  // Meanwhile the file is rebuilt with Bob at index 1 and somebody else at 2.
  console.Then([&] { WriteUsers({{"Quillboard", 0}, {"Bob Jones", 21}, {"Cy Young", 1}}); });
  console.Type("\x1b");
  UserRecordScreen(session);
  EXPECT_EQ(ReadUser(1).name, "Bob Jones");
  EXPECT_EQ(ReadUser(1).messages, 42);
  EXPECT_EQ(ReadUser(2).name, "Cy Young");
  EXPECT_EQ(ReadUser(2).messages, 1);
}

TEST(ParseMessageCountTest, DecimalModulo65536) {
  EXPECT_EQ(ParseMessageCount("70000"), 4464);
  EXPECT_EQ(ParseMessageCount(""), 0);
  EXPECT_EQ(ParseMessageCount("65535"), 65535);
  EXPECT_EQ(ParseMessageCount("65536"), 0);
  EXPECT_EQ(ParseMessageCount("+12"), 12);
  EXPECT_EQ(ParseMessageCount("-1"), 65535);
  EXPECT_EQ(ParseMessageCount("3.9"), 3);
}

}  // namespace
