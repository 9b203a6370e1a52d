#include "editor/edit_field.h"

#include <gtest/gtest.h>

#include "console/window/fake_console.h"

namespace {

TEST(EditFieldTest, TemplateCharactersDecideWhichKeysStand) {
  struct Case {
    char t;
    const char* accepted;
    const char* refused;
  };
  const Case cases[] = {
      {'#', "0189", " a+-.("},    {'%', "09 ", "a+-"},
      {'9', "09+-.", " a("},      {'?', " a9~\x80\xFF", "\x01\x1F\x7F"},
      {'A', "azAZ ", "09-.\x82"}, {'*', " ~a0(", "\x7F\x80\x01"},
      {'H', "09afAF", "gG "},     {'T', "09 ()-", "a+."},
      {'X', "azAZ09", " -"},      {'Y', "YNyn", "yes"},
      {'U', "aZ ", "0-"},         {'L', "Az ", "0-"},
  };
  for (const Case& c : cases) {
    for (const char* k = c.accepted; *k; ++k)
      EXPECT_GE(AcceptFieldKey(c.t, static_cast<unsigned char>(*k)), 0) << c.t << " " << *k;
    for (const char* k = c.refused; *k; ++k) {
      if (c.t == 'Y' && (*k == 'y'))
        continue;  // y itself is accepted; the case lists e and s
      EXPECT_EQ(AcceptFieldKey(c.t, static_cast<unsigned char>(*k)), -1) << c.t << " " << *k;
    }
  }
  EXPECT_EQ(AcceptFieldKey('U', 'a'), 'A');
  EXPECT_EQ(AcceptFieldKey('L', 'Q'), 'q');
  EXPECT_EQ(AcceptFieldKey('U', ' '), ' ');
}

TEST(EditFieldTest, EnterKeepsTheTextEscapeKeepsTheBuffer) {
  FakeConsole console;
  console.Type(
      "ab\x08"
      "cd\r");
  std::string buffer = "xy";
  EXPECT_TRUE(EditField(console, &buffer, "AAAA", 10, 2, true));
  // xy, then a b, Backspace removes b, c d; the template's length stops nothing here.
  EXPECT_EQ(buffer, "xyac");
  EXPECT_EQ(console.RowText(2), std::string(9, ' ') + "xyac");

  console.Type("zz\x1b");
  EXPECT_FALSE(EditField(console, &buffer, "AAAA", 10, 3, false));
  EXPECT_EQ(buffer, "xyac");
}

TEST(EditFieldTest, FieldStopsAtTheTemplateLengthAndIgnoresTwoCodeKeys) {
  FakeConsole console;
  console.Type("12");
  console.Press(kKeyExtended);
  console.Press(kScanDelete);  // would be S
  console.Type("3456789\r");
  std::string buffer;
  EXPECT_TRUE(EditField(console, &buffer, "99999", 1, 1, false));
  EXPECT_EQ(buffer, "12345");
}

TEST(EditFieldTest, BackspaceBlanksThePositionAndEndOfInputCancels) {
  FakeConsole console;
  console.Type("\x08\x08\x08");
  std::string buffer = "ab";
  EXPECT_FALSE(EditField(console, &buffer, "AAAA", 1, 1, true));
  EXPECT_EQ(buffer, "ab");
  EXPECT_EQ(console.RowText(1), "");
}

}  // namespace
