// quillboard-updater: converts the revision 1 data files in the current directory.

#include "console/text/local_console.h"
#include "updater/updater.h"

int main() {
  LocalConsole console;
  return RunUpdater(console);
}
