#include "door/wall/wall_window.h"

#include <algorithm>

std::int32_t StoredCount(std::int32_t totalMessages) {
  return std::clamp<std::int32_t>(totalMessages, 0, 50);
}

std::int32_t WindowStart(std::int32_t storedCount, int onelinerLines) {
  return std::max<std::int32_t>(storedCount - onelinerLines, 0);
}

std::int32_t StoredCount(const DoorCall& call) {
  return StoredCount(call.OnelinerDataFile.GetTotalMessages(0));
}

std::int32_t WindowStart(const DoorCall& call, int onelinerLines) {
  return WindowStart(StoredCount(call), onelinerLines);
}

int LinesOnShow(std::int32_t totalMessages, int onelinerLines) {
  return static_cast<int>(std::min<std::int32_t>(StoredCount(totalMessages), onelinerLines));
}

int LinesOnShow(const DoorCall& call) {
  return LinesOnShow(call.OnelinerDataFile.GetTotalMessages(0), call.Settings.ONELINERLINES);
}
