// Draws a fixed picture with the ncurses console and writes the codes of the keys it reads on
// row 12, until the key q or the end of input.

#include <string>

#include "console/window/curses_console.h"

int main() {
  auto console = OpenCursesConsole();
  if (!console)
    return 2;
  console->SetAttr(0x07);
  console->SetWindow(1, 25);
  console->ClearWindow();
  console->SetAttr(0x1E);
  console->GotoXY(1, 1);
  console->PutText("\xC9\xCD\xBB\xB0\xB1\xB2\xDB");
  console->SetAttr(0x0F);
  console->GotoXY(1, 2);
  console->PutText("Bright");
  console->SetAttr(0xAF);
  console->GotoXY(10, 2);
  console->PutText("Blink");
  console->SetAttr(0x09);
  console->GotoXY(20, 2);
  console->PutText("LightBlue");
  console->SetWindow(10, 25);
  console->SetAttr(0x07);
  console->GotoXY(5, 1);
  console->PutText("window top");
  console->GotoXY(1, 17);
  console->PutText("below the window");
  console->GotoXY(76, 16);
  console->PutText("clipped");
  console->ShowCursor(false);
  console->GotoXY(1, 2);
  console->PutText("ready");
  std::string codes = "codes:";
  for (int key = console->ReadKey(); key != 'q' && key != kKeyEndOfInput;
       key = console->ReadKey()) {
    codes += " " + std::to_string(key);
    console->GotoXY(1, 3);
    console->PutText(codes);
  }
  console.reset();
  return 0;
}
