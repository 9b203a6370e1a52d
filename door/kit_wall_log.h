#pragma once
// The wall's log sink during a call: the kit's log. The program hands it to the wall and to
// the screens that change the wall.

#include "door/wall/wall_log.h"

WallLog KitWallLog();
