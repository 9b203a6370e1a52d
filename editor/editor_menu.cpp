#include "editor/editor_menu.h"

#include "editor/screen_text.h"

void ShowEditorMenu(Console& console) {
  console.SetAttr(0x07);
  console.ClearWindow();
  PutAt(console, 34, 1, 9, "Menu Options");
  PutAt(console, 33, 2, 1, "-=-=-=-=-=-=-=");
  PutAt(console, 30, 5, 15, "1 - Reset QUILLBOARD");
  PutAt(console, 30, 7, 15, "2 - Edit QUILUSER.Dbf");
  PutAt(console, 30, 9, 15, "9 - Exit");
}
