#pragma once
// Where the wall's log lines go. The wall runs with or without a caller, so it never writes a
// log itself: the caller of a wall operation gives the sink (the kit's log during a call, the
// maintenance log in a run without one). An empty sink drops the lines.

#include <functional>
#include <string>

using WallLog = std::function<void(const std::string& line)>;

// Passes line to log unless log is empty.
inline void WriteWallLog(const WallLog& log, const std::string& line) {
  if (log) {
    log(line);
  }
}
