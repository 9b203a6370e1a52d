#include "door/screen/colour_sweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<int> Sweep(const TitleStyleColours& style, const char* text) {
  std::vector<int> colours;
  const int length = static_cast<int>(std::strlen(text));
  for (int i = 0; i < length; ++i) {
    colours.push_back(StyleColour(style, SweepColourIndex(style, i, length)));
  }
  return colours;
}

TEST(ColourSweep, RunsOnceThroughTheStyleDarkAtBothEnds) {
  struct Case {
    int style;
    const char* text;
    std::vector<int> colours;
  };
  const Case cases[] = {
      {0, "QUILLBOARD v2.00", {1, 9, 9, 3, 11, 11, 15, 15, 15, 15, 11, 11, 3, 9, 9, 1}},
      {0, "(C) QUILLBOARD authors", {1,  1,  9,  9,  3,  3, 11, 11, 15, 15, 15,
                                     15, 15, 15, 11, 11, 3, 3,  9,  9,  1,  1}},
      {1, "FIRE!!", {4, 14, 15, 14, 14, 12}},
      {2, "Press [ENTER] to continue", {2,  2,  2,  2,  10, 10, 10, 10, 15, 15, 15, 15, 15,
                                        15, 15, 15, 15, 10, 10, 10, 10, 2,  2,  2,  2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Sweep(TitleStyles[c.style], c.text), c.colours);
  }
}

TEST(ColourSweep, ShortTextsStayInsideTheStyle) {
  for (const TitleStyleColours& style : TitleStyles) {
    for (int length = 1; length <= 3; ++length) {
      for (int i = 0; i < length; ++i) {
        const int index = SweepColourIndex(style, i, length);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, style.count);
      }
    }
  }
}

}  // namespace
