#include "console/text/banner.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Records the calls as text: C clear, @r,c cursor, #a attribute, "..." text.
class RecordingConsole : public BannerConsole {
 public:
  void ClearScreen() override { log += "C|"; }
  void SetCursor(int row, int column) override {
    log += "@" + std::to_string(row) + "," + std::to_string(column) + "|";
  }
  void SetAttribute(std::uint8_t attribute) override {
    log += "#" + std::to_string(attribute) + "|";
  }
  void WriteText(std::string_view text) override { log += "\"" + std::string(text) + "\"|"; }
  std::string log;
};

}  // namespace

TEST(Banner, LayoutOfTheFirstLine) {
  RecordingConsole console;
  ShowBanner(console, "QUILLBOARD", "Popular BBS oneliner door", 2.00f, 0, 95, 96);
  // The description (25 characters) ends at column 52, so it starts at column 28.
  std::string start =
      "C|@1,1|#15|\"QUILLBOARD v2.00\"|@1,28|#11|\"Popular BBS oneliner door\"|"
      "\"\r\n\"|#14|\"Copyright (c) 1995-1996 the QUILLBOARD authors\r\n\"|#7|"
      "\"Compiled on ";
  EXPECT_EQ(console.log.substr(0, start.size()), start);
  EXPECT_NE(console.log.find("All rights reserved.\r\n\"|"), std::string::npos);
}

TEST(Banner, BetaBuildsNameTheirNumber) {
  RecordingConsole console;
  ShowBanner(console, "QUILLBOARD UpDATER", "Datafile updating utility", 1.00f, 3, 95, 96);
  EXPECT_NE(console.log.find("\"QUILLBOARD UpDATER v1.00 beta 3\""), std::string::npos);
}
