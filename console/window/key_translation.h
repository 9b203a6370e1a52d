#pragma once
// Turns what ncurses reads into the editor's PC key codes (see console/window/console.h).

#include <vector>

// Appends the codes of one ncurses key (a byte, or a KEY_ constant): one code for ordinary
// keys, 0 and a scan code for Delete, the arrows and the like; nothing for keys the editor does
// not know (a mouse event, a resize).
void TranslateCursesKey(int key, std::vector<int>* codes);
