#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "doorkit/edit_template.h"
#include "doorkit/kit.h"
#include "doorkit/kit_testing.h"

namespace {

TEST(EditTemplateTest, WhatEachPositionAccepts) {
  const struct {
    char templ;
    char typed;
    char previous;
    char stored;  // 0: refused
  } cases[] = {
      {'#', '7', 0, '7'},   {'#', ' ', 0, 0},     {'#', 'a', 0, 0},     {'%', '7', 0, '7'},
      {'%', ' ', 0, ' '},   {'%', 'x', 0, 0},     {'?', '!', 0, '!'},   {'?', '\x82', 0, '\x82'},
      {'?', '\x01', 0, 0},  {'?', '\x7f', 0, 0},  {'*', ' ', 0, ' '},   {'*', '~', 0, '~'},
      {'A', 'q', 0, 'q'},   {'A', ' ', 0, ' '},   {'A', '1', 0, 0},     {'A', '.', 0, 0},
      {'U', 'q', 0, 'Q'},   {'U', '3', 0, 0},     {'L', 'Q', 0, 'q'},   {'M', 'j', 0, 'J'},
      {'M', 'J', 'o', 'j'}, {'M', 'd', ' ', 'D'}, {'M', 's', '.', 'S'}, {'M', 's', ',', 'S'},
      {'M', 'm', '-', 'M'}, {'M', '1', 0, 0},     {'C', 'a', 0, 'A'},   {'C', '*', 0, '*'},
      {'C', '?', 0, '?'},   {'C', ',', 0, ','},   {'C', '1', 0, 0},     {'C', '!', 0, 0},
      {'X', 'a', 0, 'a'},   {'X', '5', 0, '5'},   {'X', ' ', 0, ' '},   {'X', '-', 0, 0},
      {'Z', 'a', 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyTemplate(c.templ, c.typed, c.previous), c.stored)
        << "template " << c.templ << " typed " << c.typed;
  }
}

class EditFieldTest : public testing::Test {
 protected:
  void SetUp() override {
    KitTestOptions options;
    options.caller.UserName = "Ann";
    options.caller.Ansi = true;
    ASSERT_TRUE(KitTestStart(options));
  }
  void TearDown() override { KitTestStop(); }

  // Edits a field of templ after typing keys; returns the buffer and whether it was accepted.
  std::string Edit(const char* templ, const std::string& keys, const char* start, unsigned flags,
                   bool* accepted = nullptr) {
    char buffer[81] = {};
    std::strncpy(buffer, start, 80);
    KitTestType(keys);
    bool result = false;
    KitTestRun([&] { result = KitEditField(buffer, templ, 5, 10, 7, 15, '.', flags); });
    if (accepted)
      *accepted = result;
    return buffer;
  }
};

TEST_F(EditFieldTest, TemplatesAndKeys) {
  const struct {
    const char* name;
    const char* templ;
    std::string keys;
    const char* start;
    unsigned flags;
    const char* result;
    bool accepted;
  } cases[] = {
      {"digits", "###", "1a2b3\r", "", 0, "123", true},
      {"stops at the length", "##", "12345\r", "", 0, "12", true},
      {"backspace", "????", "abc\x7f\x08x\r", "", 0, "ax", true},
      {"upper case", "UUUU", "ab1c\r", "", 0, "ABC", true},
      {"proper names", "MMMMMMMMMMMM", "jOHN SMITH\r", "", 0, "John Smith", true},
      {"start from the buffer", "??????", "de\r", "abc", kEditStartFromBuffer, "abcde", true},
      {"the buffer is ignored without flag 4", "??????", "x\r", "abc", 0, "x", true},
      {"escape restores", "??????", "zz\x1b", "abc", kEditStartFromBuffer | kEditNoDrawFirst, "abc",
       false},
      {"left arrow overwrites", "????", "abc\x1b[D\x1b[DX\r", "", 0, "aXc", true},
      {"home and delete", "????", "abc\x1b[H\x1b[3~\r", "", 0, "bc", true},
      {"escape then a key", "????", "ab\x1bq", "", 0, "", false},
      {"ctrl-y clears", "????", "abc\x19z\r", "", 0, "z", true},
      {"empty field", "##", "\r", "", 0, "", true},
      {"percent field", "%%%", "1 x2\r", "", 0, "1 2", true},
      // What moves left on a delete must suit its new position.
      {"delete in a mixed template", "##AA", "12ab\x1b[H\x1b[3~\r", "", 0, "2", true},
      {"backspace in a mixed template", "#A#", "1a2\x1b[D\x08\r", "", 0, "1", true},
      {"proper case follows a delete", "MMMMMMMMMM", "ann lee\x1b[D\x1b[D\x1b[D\x08\r", "", 0,
       "Annlee", true},
  };
  for (const auto& c : cases) {
    bool accepted = false;
    EXPECT_EQ(Edit(c.templ, c.keys, c.start, c.flags, &accepted), c.result) << c.name;
    EXPECT_EQ(accepted, c.accepted) << c.name;
    KitTestStop();
    SetUp();
  }
}

TEST_F(EditFieldTest, DrawsTheFieldWithBlanksWhileEditing) {
  char buffer[8] = "";
  KitTestType("ab");
  int status = KitTestRun([&] { KitEditField(buffer, "?????", 3, 20, 7, 0x1F, '.', 0); });
  EXPECT_EQ(status, 2);  // the keys ran out: the caller is gone
  const ShadowScreen& screen = KitTestScreen();
  EXPECT_EQ(screen.Row(3).substr(19), "ab...");
  EXPECT_EQ(screen.At(3, 20).attribute, 0x1F);
  EXPECT_EQ(screen.At(3, 24).attribute, 0x1F);
}

TEST_F(EditFieldTest, EndsDrawnInTheFinalColourWithoutBlanks) {
  char buffer[8] = "";
  KitTestType("ab\r");
  KitTestRun([&] { KitEditField(buffer, "?????", 3, 20, 0x0E, 0x1F, '.', 0); });
  const ShadowScreen& screen = KitTestScreen();
  EXPECT_EQ(screen.Row(3).substr(19), "ab");
  EXPECT_EQ(screen.At(3, 20).attribute, 0x0E);
  EXPECT_EQ(screen.At(3, 23).character, ' ');
}

TEST_F(EditFieldTest, FlagOneLeavesTheFieldUndrawn) {
  KitTestRun([] {
    KitSetCursor(3, 20);
    KitPutString("old");
  });
  char buffer[8] = "";
  KitTestType("x");
  KitTestRun([&] { KitEditField(buffer, "?????", 3, 20, 7, 7, '.', kEditNoDrawFirst); });
  EXPECT_EQ(KitTestScreen().Row(3).substr(19), "xld");
}

}  // namespace
