#include "door/plain_text.h"

#include <gtest/gtest.h>

TEST(PlainText, ControlCharactersBecomeBlanks) {
  EXPECT_EQ(WithoutControlCharacters("Ann\x1b[2JExample"), "Ann [2JExample");
  EXPECT_EQ(WithoutControlCharacters(std::string_view("a\0b\tc\x7f", 6)), "a b c ");
  // CP437 letters above 0x7F are text.
  EXPECT_EQ(WithoutControlCharacters("J\x81rgen \xff"), "J\x81rgen \xff");
  EXPECT_EQ(WithoutControlCharacters(""), "");
}
