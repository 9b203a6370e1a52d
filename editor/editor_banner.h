#pragma once
// The editor's fixed banner, screen rows 1 to 9: the product name in block characters and the
// title line.

#include "console/window/console.h"

// Clears the whole screen in colour 7 and draws the banner; leaves the window at the whole
// screen.
void ShowEditorBanner(Console& console);

// The title line at column 5 of row 7.
inline constexpr const char* kEditorTitle =
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-= Editor v1.10 =-=-=-=-=-=-=-=-=-=-=-=-=-=-";
