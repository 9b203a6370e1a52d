#include "door/config/settings.h"

#include <cstring>

bool BbsConfigFileRenamed(const Settings& settings) {
  return std::strcmp(settings.BBSCONFIGFILENAME, kDefaultBbsConfigFileName) != 0;
}

Settings& DoorSettings() {
  static Settings settings;
  return settings;
}

ProtocolTable& DoorProtocolTable() {
  static ProtocolTable table;
  return table;
}
