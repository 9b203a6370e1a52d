#pragma once
// The editor's menu in the work window.

#include "console/window/console.h"

void ShowEditorMenu(Console& console);
