#pragma once
// The title styles and the colour sweep that writes a text dark at both ends and brightest in
// the middle.

#include <cstdint>

#include "door/config/settings.h"

// Only the first count colours are used.
struct TitleStyleColours {
  std::uint16_t count;
  std::uint16_t colours[10];
};

// Indexed by TITLESTYLE: 0 the default blues, 1 FIRE, 2 FRESH, 3 GOTHIC, 4 METAL.
inline constexpr int kTitleStyleCount = 5;
extern const TitleStyleColours TitleStyles[kTitleStyleCount];

// The style TITLESTYLE chooses (the default style for a value out of range).
const TitleStyleColours& CurrentTitleStyle(const Settings& settings);

// The style's colour number index (its last colour for an index past the end).
std::uint8_t StyleColour(const TitleStyleColours& style, int index);

// No blinking position for WriteColourSweep.
inline constexpr int kNoBlink = -1;

// The style's colour index for position i of a text of length length: the index runs once
// through the style's list across the text. For texts under three characters it could pass the
// end of the list; it is held at the last colour then.
int SweepColourIndex(const TitleStyleColours& style, int i, int length);

// Writes text at the cursor, each character in its sweep colour, blinking at the positions
// firstBlink to lastBlink, each followed by spacing blanks when spacing is above 0.
void WriteColourSweep(const char* text, const TitleStyleColours& style, int spacing, int firstBlink,
                      int lastBlink);
