#pragma once
// The door's own texts and the built-in background of the main screen, used when the sysop
// gives no display file.

#include <string>

// The copyright notice of the main screen; it fits the gap in the frame's bottom edge.
inline constexpr const char* kCopyrightNotice = "(C) QUILLBOARD authors";
// The program's tagline, under the banner and on the start-up screen.
inline constexpr const char* kTagline = "Write on the wall";

// The built-in main screen as ANSI text (cursor positions and colours), 80 x 22: the wall's
// frame with gaps for the title and the notice, the top-writers panel with ten numbered rows,
// and the three counter fields at their default places.
std::string BuiltInMainScreen();

// The escape sequence that selects PC text attribute attribute (ECMA-48 SGR).
std::string AnsiAttribute(int attribute);
