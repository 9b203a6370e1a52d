#include "console/window/key_translation.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <vector>

TEST(KeyTranslationTest, CursesKeysBecomePcCodes) {
  struct Case {
    int key;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {'a', {'a'}},
      {'S', {'S'}},
      {'\r', {13}},
      {'\n', {13}},
      {KEY_ENTER, {13}},
      {27, {27}},
      {8, {8}},
      {127, {8}},
      {KEY_BACKSPACE, {8}},
      {KEY_DC, {0, 83}},
      {KEY_UP, {0, 72}},
      {KEY_DOWN, {0, 80}},
      {KEY_LEFT, {0, 75}},
      {KEY_RIGHT, {0, 77}},
      {KEY_HOME, {0, 71}},
      {KEY_END, {0, 79}},
      {KEY_PPAGE, {0, 73}},
      {KEY_NPAGE, {0, 81}},
      {KEY_IC, {0, 82}},
      {KEY_F(1), {0, 59}},
      {KEY_F(10), {0, 68}},
      {0xC4, {0xC4}},
      {0, {}},
      {KEY_RESIZE, {}},
      {KEY_MOUSE, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> codes;
    TranslateCursesKey(c.key, &codes);
    EXPECT_EQ(codes, c.codes) << "curses key " << c.key;
  }
}
