#pragma once
// The editor program: start-up checks, banner, menu loop and, at the end, the compaction of the
// user file when users were marked for removal.

#include <memory>

#include "console/window/console.h"

// Runs the editor in the current directory. openConsole is called once the data files have
// passed the start-up checks. The result is the exit status: 0 after a normal end, 1 when the
// user file is missing, of another revision or memory runs out (nothing is shown then), or when
// no console can be opened.
int EditorMain(std::unique_ptr<Console> (*openConsole)());
