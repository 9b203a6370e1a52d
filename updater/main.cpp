// quillboard-updater: converts the revision 1 data files in the current directory.

#include <cstdio>
#include <exception>

#include "console/text/local_console.h"
#include "console/text/utility_command_line.h"
#include "updater/updater.h"

namespace {

constexpr const char* kVersion = "1.00";

constexpr const char* kHelp =
    "Usage: quillboard-updater [--help | --version]\n"
    "\n"
    "Converts QUILLBOARD's data files of revision 1 in the current directory,\n"
    "QuilData.Dbf and QuilUser.Dbf, to revision 2, keeping the replaced files as\n"
    "QuilData.Old and QuilUser.Old. Run it in the door directory; nodes may stay\n"
    "online, as it works under the door directory's lock.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the files were converted; another status, with the error\n"
    "shown, when they were not; 2 for an unknown option; 70 after an unexpected\n"
    "failure. See quillboard-updater(1).\n";

constexpr UtilityIdentity kIdentity = {"quillboard-updater", "QUILLBOARD UpDATER", kVersion, kHelp};

// A failure that nothing else caught ends the updater with this status (quillboard-updater(1)).
constexpr int kExitUnexpectedFailure = 70;

int EndAfterFailure(const char* what) {
  std::fprintf(stderr, "quillboard-updater: Error: Unexpected failure (%s)\n", what);
  return kExitUnexpectedFailure;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (const auto status = AnswerUtilityArguments(argc, argv, kIdentity, stdout, stderr))
      return *status;
    LocalConsole console;
    return RunUpdater(console);
  } catch (const std::exception& failure) {
    return EndAfterFailure(failure.what());
  } catch (...) {
    return EndAfterFailure("unknown");
  }
}
