#include "door/screen/colour_sweep.h"

#include <cstring>

#include "doorkit/kit.h"

const TitleStyleColours TitleStyles[kTitleStyleCount] = {
    {10, {1, 9, 3, 11, 15, 15, 11, 3, 9, 1}},
    {8, {4, 12, 14, 15, 15, 14, 12, 4}},
    {6, {2, 10, 15, 15, 10, 2}},
    {6, {5, 13, 15, 15, 13, 5}},
    {6, {8, 7, 15, 15, 7, 8}},
};

const TitleStyleColours& CurrentTitleStyle(const Settings& settings) {
  const int index = static_cast<int>(settings.TITLESTYLE);
  return TitleStyles[(index >= 0 && index < kTitleStyleCount) ? index : 0];
}

std::uint8_t StyleColour(const TitleStyleColours& style, int index) {
  const int count = style.count < 1 ? 1 : (style.count > 10 ? 10 : style.count);
  if (index < 0) {
    index = 0;
  }
  if (index >= count) {
    index = count - 1;
  }
  return static_cast<std::uint8_t>(style.colours[index]);
}

int SweepColourIndex(const TitleStyleColours& style, int i, int length) {
  if (i <= 0 || length <= 0) {
    return 0;
  }
  // The index used at position i is the one computed after position i - 1: rising with one
  // position's lead in the first half, so both halves mirror each other. Exact integer floors
  // of (p x count / length).
  const int previous = i - 1;
  const int p = previous < length / 2 ? previous + 2 : previous + 1;
  const int index = p * style.count / length;
  return index < style.count ? index : style.count - 1;
}

void WriteColourSweep(const char* text, const TitleStyleColours& style, int spacing, int firstBlink,
                      int lastBlink) {
  const int length = static_cast<int>(std::strlen(text));
  for (int i = 0; i < length; ++i) {
    int attribute = StyleColour(style, SweepColourIndex(style, i, length));
    if (firstBlink <= i && i <= lastBlink) {
      attribute += 128;
    }
    KitSetAttribute(attribute);
    KitPutChar(text[i]);
    if (spacing > 0) {
      KitRepeatChar(' ', spacing);
    }
  }
}
