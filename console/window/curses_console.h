#pragma once
// The Console on the terminal of standard input and output, through ncurses. CP437 bytes are
// shown as their Unicode glyphs (plain ASCII stand-ins when the locale is not UTF-8); keys typed
// as UTF-8 arrive as their CP437 bytes.

#include <memory>

#include "console/window/console.h"

// Takes over the terminal; null when standard input and output are not a usable terminal.
// Destroying the console gives the terminal back in its modes, still showing the last picture,
// as a PC screen would (also on terminals whose alternate screen ncurses uses), with the cursor
// where the console left it.
std::unique_ptr<Console> OpenCursesConsole();
