#include "editor/editor_main.h"

#include <algorithm>
#include <cstdio>

#include "editor/compact_user_file.h"
#include "editor/counters_screen.h"
#include "editor/editor_banner.h"
#include "editor/editor_menu.h"
#include "editor/editor_session.h"
#include "editor/screen_text.h"
#include "editor/user_record_screen.h"

namespace {

// Step 1 of the start: the three file objects and a user file of revision 2.
bool StartupChecks(EditorSession& session) {
  if (!session.data.Initialise() || !session.users.Initialise() || !session.temp.Initialise())
    return false;
  UserFile& users = session.users;
  if (!users.Open(UserFile::kReadMode))
    return false;
  const bool ok = users.ReadHeader() && users.GetRevision() == 2 && users.GetUserCount() >= 0;
  users.Close();
  if (!ok)
    return false;
  // Marks for the records the file holds; a count beyond its length names no records.
  return session.ReserveMarks(
      std::min(users.GetUserCount(), UserRecordsThatFit(session.names.users)));
}

void MenuLoop(EditorSession& session) {
  Console& console = *session.console;
  while (true) {
    ShowEditorMenu(console);
    int key;
    do {
      key = ReadEditorKey(console);
    } while (key != '1' && key != '2' && key != '9' && key != kKeyEndOfInput);
    if (key == '1')
      CountersScreen(session);
    else if (key == '2')
      UserRecordScreen(session);
    else
      return;
  }
}

}  // namespace

int EditorMain(std::unique_ptr<Console> (*openConsole)()) {
  EditorSession session(ResolveEditorFileNames());
  if (!StartupChecks(session))
    return 1;
  std::unique_ptr<Console> console = openConsole();
  if (!console) {
    std::fprintf(stderr, "quillboard-editor: standard input and output must be a terminal\n");
    return 1;
  }
  if (console->TerminalRows() < Console::kRows || console->TerminalCols() < Console::kCols) {
    const int rows = console->TerminalRows();
    const int cols = console->TerminalCols();
    console.reset();  // the terminal as it was, before the message
    std::fprintf(stderr,
                 "quillboard-editor: the terminal is %d x %d; the editor needs at least %d x %d\n",
                 cols, rows, Console::kCols, Console::kRows);
    return 1;
  }
  session.console = console.get();
  console->ShowCursor(false);
  ShowEditorBanner(*console);
  console->SetWindow(10, Console::kRows);
  MenuLoop(session);
  if (session.MarkedCount() > 0)
    CompactUserFile(session);
  console->SetWindow(9, Console::kRows);
  console->SetAttr(0x07);
  console->ClearWindow();
  console->ShowCursor(true);
  return 0;
}
