#pragma once
// The version banner that the programs show on the local console: whatever implements
// BannerConsole (LocalConsole, or a test's recorder).

#include <cstdint>
#include <string_view>

class BannerConsole {
 public:
  virtual ~BannerConsole() = default;
  virtual void ClearScreen() = 0;
  // Row and column of an 80 x 25 screen, both from 1.
  virtual void SetCursor(int row, int column) = 0;
  // A PC text attribute: foreground bits 0-3, background 4-6, blink 7.
  virtual void SetAttribute(std::uint8_t attribute) = 0;
  // CP437 text; CR and LF move the cursor as on a terminal.
  virtual void WriteText(std::string_view cp437) = 0;
};

// Clears the screen; row 1: "<name> v<version>" in white (with " beta <n>" when beta is not 0)
// and the description in light cyan ending at column 52; then the copyright line in yellow and
// the build line in light grey.
void ShowBanner(BannerConsole& console, const char* name, const char* description, float version,
                std::uint16_t beta, int firstYear, int secondYear);
