// quillboard-editor: resets the wall and its counters, edits and removes users.

#include <cstdio>
#include <exception>
#include <string_view>

#include "console/text/utility_command_line.h"
#include "console/window/curses_console.h"
#include "editor/editor_banner.h"
#include "editor/editor_main.h"

namespace {

constexpr const char* kVersion = "1.10";
static_assert(std::string_view(kEditorTitle).find(" Editor v1.10 ") != std::string_view::npos,
              "--version and the banner's title line name the same version");

constexpr const char* kHelp =
    "Usage: quillboard-editor [--help | --version]\n"
    "\n"
    "The sysop's editor of QUILLBOARD's data files. Run it in the door directory: it\n"
    "resets the wall and its counters in QuilData.Dbf, and edits and removes the users\n"
    "of QuilUser.Dbf. It needs a terminal of at least 80 x 25; a UTF-8 locale shows\n"
    "the box characters. Nodes may stay online while you edit.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 after a normal end; 1 when QuilUser.Dbf is missing or of another\n"
    "revision (run quillboard-updater first), memory runs out, no terminal can be\n"
    "opened or it is smaller than 80 x 25; 2 for an unknown option; 70 after an\n"
    "unexpected failure. See quillboard-editor(1).\n";

constexpr UtilityIdentity kIdentity = {"quillboard-editor", "QUILLBOARD Editor", kVersion, kHelp};

// A failure that nothing else caught ends the editor with this status, once its console has
// given the terminal back (quillboard-editor(1)).
constexpr int kExitUnexpectedFailure = 70;

int EndAfterFailure(const char* what) {
  std::fprintf(stderr, "quillboard-editor: Error: Unexpected failure (%s)\n", what);
  return kExitUnexpectedFailure;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (const auto status = AnswerUtilityArguments(argc, argv, kIdentity, stdout, stderr))
      return *status;
    return EditorMain(&OpenCursesConsole);
  } catch (const std::exception& failure) {
    return EndAfterFailure(failure.what());
  } catch (...) {
    return EndAfterFailure("unknown");
  }
}
