#include "door/echomail_steps.h"

#include <memory>

#include "datastore/data_store_lock.h"
#include "door/echomail/echo_wall.h"
#include "door/kit_wall_log.h"
#include "door/wall/echo_store.h"
#include "doorkit/kit.h"
#include "ftn/echo_area.h"

namespace {

bool Active(const EchoConfig& config) {
  return config.enabled && config.Usable();
}

std::unique_ptr<EchoArea> OpenArea(const EchoConfig& config, const WallLog& log) {
  std::unique_ptr<EchoArea> area = OpenEchoArea(config.kind, config.area);
  if (!area) {
    WriteWallLog(log, "Error: Can not open echo area " + config.area);
  }
  return area;
}

}  // namespace

void LoadEchoSourceNames(DoorCall& call, EchoWallRun& echo) {
  if (!echo.config.enabled) {
    return;
  }
  DataStoreLock lock(call.UserDataFile.FileName());
  EchoState state;
  if (LoadEchoState(call, lock, state, {})) {
    echo.state = std::move(state);
  }
}

void ReadEchoSetUp(DoorCall& call, EchoWallRun& echo) {
  echo.config = ReadEchoConfig(kEchoConfigFileName);
  call.EchoSourceName = [&echo](std::int16_t bbs) { return echo.state.SourceName(bbs); };
  call.PostToEcho = nullptr;
  if (Active(echo.config) && echo.config.post) {
    call.PostToEcho = [&call, &echo](const char* text, std::int16_t colour, const DosDate&,
                                     const DosTime&) {
      PostCallerOnelinerToEcho(call, echo, text, colour);
    };
  }
}

bool CollectEchoArea(DoorCall& call, EchoWallRun& echo, const WallLog& log, int* stored,
                     int maxBatches) {
  bool read = true;
  if (echo.config.enabled && !echo.config.Usable()) {
    WriteWallLog(log, echo.config.problem);
  } else if (Active(echo.config) && echo.config.read) {
    read = false;
    if (std::unique_ptr<EchoArea> area = OpenArea(echo.config, log)) {
      const EchoCollection collection = CollectEchoPosts(call, *area, echo.config, log, maxBatches);
      read = collection.read;
      if (stored) {
        *stored = collection.stored;
      }
    }
  }
  LoadEchoSourceNames(call, echo);
  return read;
}

void PostCallerOnelinerToEcho(DoorCall& call, EchoWallRun& echo, const char* text,
                              std::int16_t colour) {
  if (!Active(echo.config) || !echo.config.post || !call.CallerRights.SendInterBBS) {
    return;
  }
  const WallLog log = KitWallLog();
  const KitCaller& caller = Kit().Caller;
  std::string writer = call.CallerName;
  if (call.Settings.HANDLES && !caller.UserAlias.empty()) {
    writer = caller.UserAlias.substr(0, 40);
  }
  const std::string source =
      echo.config.source.empty() ? caller.BbsName.substr(0, 40) : echo.config.source;
  if (std::unique_ptr<EchoArea> area = OpenArea(echo.config, log)) {
    PostEchoOneliner(*area, echo.config, writer, source, text, colour, log);
  }
}

std::vector<std::string> EchoReportLines(const EchoWallRun& echo) {
  const EchoConfig& config = echo.config;
  std::vector<std::string> lines;
  lines.push_back("Echomail Setup");
  lines.push_back(std::string(70, '-'));
  if (!config.enabled) {
    lines.push_back("The echomail wall is off (no ECHOMAIL ON in Echomail.Cfg)");
    return lines;
  }
  if (!config.Usable()) {
    lines.push_back(config.problem);
    lines.push_back("The echomail wall is off until that is mended");
    return lines;
  }
  lines.push_back("Your echo area is \"" + config.area + "\" (" + config.kindName + ")");
  lines.push_back("Your echomail address is " + config.normalAddress);
  lines.push_back(std::string("Posting oneliners to the area is ") + (config.post ? "on" : "off"));
  lines.push_back(std::string("Reading the area onto the wall is ") + (config.read ? "on" : "off"));
  lines.push_back("Messages read so far: up to number " + std::to_string(echo.state.lastRead));
  lines.push_back(std::string(70, '-'));
  return lines;
}
