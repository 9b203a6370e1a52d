#include "console/text/banner.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::uint8_t kWhite = 15;
constexpr std::uint8_t kLightCyan = 11;
constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kLightGrey = 7;
constexpr int kDescriptionEnd = 52;

// Two-digit years are of the twentieth century, as the programs give them.
int FullYear(int year) {
  return year < 100 ? 1900 + year : year;
}

}  // namespace

void ShowBanner(BannerConsole& console, const char* name, const char* description, float version,
                std::uint16_t beta, int firstYear, int secondYear) {
  char line[256];
  console.ClearScreen();
  console.SetCursor(1, 1);
  console.SetAttribute(kWhite);
  if (beta != 0)
    std::snprintf(line, sizeof line, "%s v%.02f beta %i", name, static_cast<double>(version),
                  static_cast<int>(beta));
  else
    std::snprintf(line, sizeof line, "%s v%.02f", name, static_cast<double>(version));
  console.WriteText(line);

  std::string text = description ? description : "";
  int column = kDescriptionEnd + 1 - static_cast<int>(text.size());
  console.SetCursor(1, column < 1 ? 1 : column);
  console.SetAttribute(kLightCyan);
  console.WriteText(text);
  console.WriteText("\r\n");

  console.SetAttribute(kYellow);
  std::snprintf(line, sizeof line, "Copyright (c) %d-%d the QUILLBOARD authors\r\n",
                FullYear(firstYear), FullYear(secondYear));
  console.WriteText(line);

  console.SetAttribute(kLightGrey);
  console.WriteText("Compiled on " __DATE__ " " __TIME__ ". All rights reserved.\r\n");
}
