// The kit's own keywords of the configuration file, read before the door's hook sees each line.
#include <algorithm>
#include <string>

#include "base/file_names.h"
#include "doorkit/colour_name.h"
#include "doorkit/config_reader.h"
#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"

namespace {

std::string StripDirectory(const std::string& name) {
  std::size_t cut = name.find_last_of("/\\:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// A switch keyword alone, or with a yes value, is on; "off", "no", "0" and anything else are not.
bool YesValue(const std::string& value) {
  for (const char* yes : {"", "yes", "y", "on", "true", "1"}) {
    if (EqualsIgnoringAsciiCase(value, yes))
      return true;
  }
  return false;
}

}  // namespace

bool LoadConfiguration(std::string* why) {
  KitControl& kit = Kit();
  if (!kit.ConfigFileEnabled)
    return true;
  auto handler = [&kit](const char* keyword, const char* value) {
    ApplyKitKeyword(keyword, value);
    if (kit.ConfigKeywordHook)
      kit.ConfigKeywordHook(keyword, value);
  };
  const std::string names[] = {kit.ConfigFileName, StripDirectory(kit.ConfigFileName)};
  std::string problem;
  for (const std::string& name : names) {
    std::string reason;
    if (ReadConfigFile(name, handler, &reason))
      return true;
    if (problem.empty() && !reason.empty())
      problem = name + " " + reason;
  }
  if (why)
    *why = problem;
  return false;
}

bool ApplyKitKeyword(const char* keyword, const char* value) {
  KitControl& kit = Kit();
  std::string word = keyword;
  if (word == "CHATSYSOPCOLOUR") {
    kit.ChatSysopColour = KitColourFromName(value);
  } else if (word == "CHATUSERCOLOUR") {
    kit.ChatUserColour = KitColourFromName(value);
  } else if (word == "INACTIVITYTIMEOUT") {
    // 0 switches the time-out off; a value that is no number of seconds keeps the one before.
    auto seconds = ParseLeadingNumber(value);
    if (seconds && *seconds >= 0)
      kit.InactivityTimeout = static_cast<int>(std::min<long long>(*seconds, 86400));
  } else if (word == "LOGFILENAME") {
    if (*value)
      kit.LogFileName = value;
  } else if (word == "DISABLELOGGING") {
    if (YesValue(value))
      kit.LogEnabled = false;
  } else if (word == "BBSNAME") {
    kit.Caller.BbsName = value;
  } else {
    return false;
  }
  return true;
}
