/*
 * Checks the exact bytes AvatarFile writes, case by case. Written runs the steps on a fresh file,
 * closes it on request and returns the contents for comparison with literal codes.
 */
#include "door/bulletins/avatar_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "door/bulletins/bulletin_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

using testkit::ScratchDir;

namespace {

std::string Written(const std::function<void(AvatarFile&)>& steps, bool close = false) {
  ScratchDir dir;
  const std::string path = dir.File("t.avt");
  {
    AvatarFile file(path.c_str(), RecordFile::kWriteMode);
    EXPECT_TRUE(file.Open());
    steps(file);
    // Only an explicit Close sends the final colour 7, so cases without it show the bytes of their
    // steps alone.
    if (close)
      file.Close();
  }
  return ReadFileText(path);
}

}  // namespace

TEST(AvatarFile, WritesTheCodesOfEachOperation) {
  struct Case {
    const char* name;
    std::function<void(AvatarFile&)> steps;
    bool close;
    // A std::string can hold the zero byte of attribute 0; the s suffix on that literal keeps it,
    // where a plain literal would be cut there.
    std::string bytes;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"clear screen alone, in the start colour", [](AvatarFile& f) { f.ClearScreen(); }, false,
       "\x0C"},
      {"a run is one code", [](AvatarFile& f) { f.PutChars('\xC4', 52); }, false, "\x19\xC4\x34"},
      {"a zero attribute is written", [](AvatarFile& f) { f.EmitColour(0); }, false,
       "\x16\x01\x00"s},
      {"a blinking colour adds blink on", [](AvatarFile& f) { f.EmitColour(0x8E); }, false,
       "\x16\x01\x8E\x16\x02"},
      {"colour before text, lines end LF CR",
       [](AvatarFile& f) {
         f.SetColour(14);
         // Replaces 14 before any text, so only 0x0C is sent, here as an attribute and not as
         // clear screen.
         f.SetColour(12);
         f.WriteLine("ab");
         f.WriteLine("");
       },
       false,
       "\x16\x01\x0C"
       "ab\n\r\n\r"},
      {"PutChar sends no pending colour",
       [](AvatarFile& f) {
         f.SetColour(14);
         f.PutChar('a');
         // The run flushes the colour that PutChar passed over, then goes out as 0x19, a blank and
         // 3.
         f.PutChars(' ', 3);
       },
       false, "a\x16\x01\x0E\x19 \x03"},
      {"cursor: row, then column",
       [](AvatarFile& f) {
         // 15 on 1 makes attribute 0x1F; row 12 and column 5 follow the cursor code as 0x0C and
         // 0x05.
         f.SetColours(15, 1);
         f.GotoXY(5, 12);
       },
       false, "\x16\x01\x1F\x16\x08\x0C\x05"},
      {"close in colour 7 adds nothing", [](AvatarFile& f) { f.EmitColour(7); }, true,
       "\x16\x01\x07"},
      {"close in another colour sends 7", [](AvatarFile& f) { f.WriteString("a"); }, true,
       "a\x16\x01\x07"},
      {"close sends 7 even over a pending colour",
       [](AvatarFile& f) {
         f.WriteString("a");
         // Colour 12 never becomes current: the file is still in its starting 3 at Close, so 7
         // differs and is sent.
         f.SetColour(12);
       },
       true, "a\x16\x01\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(c.steps, c.close), c.bytes);
  }
}
