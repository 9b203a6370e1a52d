// The updater on data files of any content: what it converts is whole, what it replaces is kept
// as it was, and what it cannot convert stays untouched.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "console/text/local_console.h"
#include "fuzz/data_file_checks.h"
#include "fuzz/fuzz_support.h"
#include "updater/updater.h"

namespace {

// Converted users: no name twice, ASCII letter case ignored.
bool NamesOnce(const std::string& file, std::int32_t count) {
  std::set<std::string> names;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!names.insert(FoldedAscii(UserName(file, i))).second)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::string dataFile(input.Part());
  const std::string userFile(input.Rest());

  EnterEmptyScratchFolder();
  WriteWholeFile("QuilData.Dbf", dataFile);
  WriteWholeFile("QuilUser.Dbf", userFile);
  static const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int status;
  {
    LocalConsole console(devNull, LocalConsole::Output::kPlain);
    status = RunUpdater(console);
  }
  FUZZ_CHECK(status >= 0 && status <= kCannotReplace);

  const std::string dataAfter = ReadWholeFile("QuilData.Dbf");
  const std::string usersAfter = ReadWholeFile("QuilUser.Dbf");
  const bool dataConverted = FileThere("QuilData.Old");
  const bool usersConverted = FileThere("QuilUser.Old");
  // No temporary file or step record is left behind.
  FUZZ_CHECK(ScratchHoldsOnly(
      {"QuilData.Dbf", "QuilUser.Dbf", "QuilData.Old", "QuilUser.Old", "Quillbrd.Lck"}));
  if (dataConverted) {
    FUZZ_CHECK(ReadWholeFile("QuilData.Old") == dataFile);
    FUZZ_CHECK(WholeWall(dataAfter));
  } else {
    FUZZ_CHECK(dataAfter == dataFile);
  }
  std::int32_t users = 0;
  if (usersConverted) {
    FUZZ_CHECK(ReadWholeFile("QuilUser.Old") == userFile);
    FUZZ_CHECK(WholeUserFile(usersAfter, users) && NamesOnce(usersAfter, users));
  } else {
    FUZZ_CHECK(usersAfter == userFile);
  }
  if (dataConverted && usersConverted) {
    // The old wall's 20 oneliners went to the newest of the slots the count fills.
    const std::int32_t total = WallTotal(dataAfter);
    const int first = total < 20 ? 0 : total < 50 ? total - 20 : 30;
    const int last = total < 20 ? std::max(total, 0) : first + 20;
    for (int slot = first; slot < last; ++slot) {
      const std::int32_t writer = WallWriter(dataAfter, slot);
      FUZZ_CHECK(writer >= -1 && writer < users);
    }
  }
  // The data file of another revision is left as it is; the run goes on with the users.
  if (status == 0)
    FUZZ_CHECK(usersConverted);
  return 0;
}
