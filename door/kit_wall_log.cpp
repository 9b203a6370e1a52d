#include "door/kit_wall_log.h"

#include "doorkit/kit.h"

WallLog KitWallLog() {
  return [](const std::string& line) { KitLog(line.c_str()); };
}
