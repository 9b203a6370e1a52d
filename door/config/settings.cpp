/*
 * Compares the names byte by byte, so a name that differs only in case counts as renamed.
 */
#include "door/config/settings.h"

#include <cstring>

bool BbsConfigFileRenamed(const Settings& settings) {
  return std::strcmp(settings.BBSCONFIGFILENAME, kDefaultBbsConfigFileName) != 0;
}
