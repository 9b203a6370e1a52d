#pragma once
// The wall's log sink during a call: the kit's log.

#include "door/wall/wall_log.h"

WallLog KitWallLog();
