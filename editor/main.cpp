// quillboard-editor: resets the wall and its counters, edits and removes users.

#include "console/window/curses_console.h"
#include "editor/editor_main.h"

int main() {
  return EditorMain(&OpenCursesConsole);
}
