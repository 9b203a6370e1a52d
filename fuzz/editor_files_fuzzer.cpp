// The editor on data files of any content, under any keys of the sysop: its start-up checks,
// the counters and user screens (the reset with its backup), and the compaction at the end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "console/window/fake_console.h"
#include "editor/editor_main.h"
#include "fuzz/data_file_checks.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* kData = "QuilData.Dbf";
constexpr const char* kUsers = "QuilUser.Dbf";
constexpr std::size_t kMaxKeys = 200;

std::string g_keys;

std::unique_ptr<Console> OpenScriptedConsole() {
  auto console = std::make_unique<FakeConsole>();
  console->Type(g_keys);
  return console;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::string_view keys = input.Part();
  g_keys = std::string(keys.substr(0, std::min(keys.size(), kMaxKeys)));
  const std::string dataFile(input.Part());
  const std::string userFile(input.Rest());

  EnterEmptyScratchFolder();
  WriteWholeFile(kData, dataFile);
  WriteWholeFile(kUsers, userFile);
  const int status = EditorMain(OpenScriptedConsole);
  FUZZ_CHECK(status == 0 || status == 1);

  const std::string dataAfter = ReadWholeFile(kData);
  const std::string usersAfter = ReadWholeFile(kUsers);
  // No temporary file or step record is left behind.
  FUZZ_CHECK(ScratchHoldsOnly(
      {"QuilData.Dbf", "QuilData.Old", "QuilUser.Dbf", "QuilUser.Old", "Quillbrd.Lck"}));
  // A reset keeps the wall it replaced: the file as it was, or the image of an earlier reset.
  if (FileThere("QuilData.Old")) {
    const std::string old = ReadWholeFile("QuilData.Old");
    FUZZ_CHECK(old == dataFile || WholeWall(old));
  }
  if (status == 1)
    FUZZ_CHECK(dataAfter == dataFile && usersAfter == userFile);
  // A data file the editor cannot take for a wall is never written.
  if (!(dataFile.size() >= kWallFileSize && WholeWall(dataFile.substr(0, kWallFileSize))))
    FUZZ_CHECK(dataAfter == dataFile);
  if (dataAfter != dataFile)
    FUZZ_CHECK(WholeWall(dataAfter));

  if (FileThere("QuilUser.Old")) {
    // Compacted: a whole file, and the wall names only users it holds.
    std::int32_t count = 0;
    FUZZ_CHECK(WholeUserFile(usersAfter, count));
    if (WholeWall(dataAfter)) {
      for (int slot = 0; slot < 50 && slot < WallTotal(dataAfter); ++slot)
        FUZZ_CHECK(WallWriter(dataAfter, slot) < count);  // below 0: no writer
    }
  } else {
    FUZZ_CHECK(usersAfter.size() == userFile.size());
  }
  return 0;
}
