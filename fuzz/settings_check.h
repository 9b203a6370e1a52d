#pragma once
// What the door's settings hold whatever the configuration file and the options said: counts in
// their ranges, screen places on the screen's side of their bound, a field format the field
// editor knows.

#include <string_view>

#include "door/config/settings.h"

inline bool SettingsHold(const Settings& s) {
  const Settings::Number columns[] = {s.TITLEX,      s.COPYRIGHTX, s.NAMESX,      s.TOPTABLEX,
                                      s.TOTALLINESX, s.YOURLINESX, s.PERCENTAGEX, s.PROMPTX,
                                      s.BOXLEFT,     s.BOXRIGHT,   s.ONELINEX};
  const Settings::Number rows[] = {s.TITLEY,       s.COPYRIGHTY,    s.NAMESY,         s.TOPTABLEY,
                                   s.TOTALLINESY,  s.YOURLINESY,    s.PERCENTAGEY,    s.PROMPTY,
                                   s.ENTERPROMPTY, s.COLOURPROMPTY, s.ENTERONELINERY, s.BOXTOP,
                                   s.BOXBOTTOM,    s.ONELINEY};
  for (auto column : columns) {
    if (column >= 80)
      return false;
  }
  for (auto row : rows) {
    if (row >= 25)
      return false;
  }
  return s.TOPTABLELENGTH >= 5 && s.TOPTABLELENGTH <= 60 && s.ONELINERLENGTH >= 1 &&
         s.ONELINERLENGTH <= 76 && s.ONELINERLINES >= 1 && s.ONELINERLINES <= 50 &&
         std::string_view("#%?*ACLMUX").find(s.ONELINESPECIFIER) != std::string_view::npos &&
         s.ONELINEFOREGROUNDCOLOUR.Fixed <= 0xFF;
}
