/*
 * Checks the conversions between CP437 bytes and Unicode in both directions, against known glyphs
 * and by round trip.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437, GlyphsOfKnownBytes) {
  struct Case {
    int byte;
    char32_t glyph;
  } cases[] = {{'A', U'A'},       {0x01, U'\u263A'}, {0x10, U'\u25BA'}, {0x7F, U'\u2302'},
               {0x80, U'\u00C7'}, {0xB0, U'\u2591'}, {0xC4, U'\u2500'}, {0xDB, U'\u2588'},
               {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.byte)), c.glyph) << c.byte;
    EXPECT_EQ(UnicodeToCp437(c.glyph), c.byte) << c.byte;
  }
}

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  // Byte 0 is left out: it shows as a blank, so its glyph need not lead back to it.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << b;
  }
  // A CJK ideograph, which the code page lacks.
  EXPECT_EQ(UnicodeToCp437(U'\u4E00'), -1);
}

TEST(Cp437, Utf8OfFramedText) {
  EXPECT_EQ(Cp437ToUtf8("\xDA\xC4\xBF ok"), "\u250C\u2500\u2510 ok");
}
