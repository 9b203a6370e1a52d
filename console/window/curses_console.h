#pragma once
// The Console on the terminal of standard input and output, through ncurses. CP437 bytes are
// shown as their Unicode glyphs (plain ASCII stand-ins when the locale is not UTF-8); keys typed
// as UTF-8 arrive as their CP437 bytes.

#include <memory>

#include "console/window/console.h"

// Takes over the terminal; null when standard input and output are not a usable terminal.
// Destroying the console gives the terminal back as it was.
std::unique_ptr<Console> OpenCursesConsole();
