#include "door/league_steps.h"

#include <memory>

#include "datastore/data_store_lock.h"
#include "datastore/user_name_index.h"
#include "door/downloads/protocols.h"
#include "door/local_modes.h"
#include "door/screen/kit_wall_log.h"
#include "door/wall/store_oneliner.h"
#include "door/wall/wall_window.h"
#include "doorkit/kit.h"

namespace {

bool OnWall(const OnelinerFile& wall, const LeagueOneliner& oneliner, std::int32_t writer) {
  const std::int32_t stored = StoredCount(wall.GetTotalMessages(0));
  for (int slot = 0; slot < stored; ++slot) {
    if (wall.GetWriter(slot) == writer && wall.GetBbs(slot) == oneliner.bbs &&
        wall.GetDate(slot) == oneliner.date && wall.GetTime(slot) == oneliner.time &&
        wall.GetText(slot) == oneliner.text) {
      return true;
    }
  }
  return false;
}

class KitStartup : public LeagueStartupKit {
 public:
  void Log(const std::string& line) override { KitLog(line.c_str()); }
  void SetAttribute(std::uint8_t attribute) override { KitSetAttribute(attribute); }
  void Print(const std::string& text) override { KitPutString(text.c_str()); }
  int InactivityTimeout() const override { return Kit().InactivityTimeout; }
  void SetInactivityTimeout(int seconds) override { KitSetInactivityTimeout(seconds); }
};

// Before the main loop the progress lines are the sysop's, on the local view, not the caller's.
// Refused packets are logged all the same: nobody else would see them.
class LocalViewOutput : public LeagueOutput {
 public:
  void Progress(const std::string& text) override { KitPutEmulated(text.c_str(), false); }
  void Log(const std::string& line) override { KitLog(line.c_str()); }
};

class KitLogOutput : public LeagueOutput {
 public:
  void Progress(const std::string& text) override { KitPutString(text.c_str()); }
  void Log(const std::string& line) override { LogPrintf("%s", line.c_str()); }
};

}  // namespace

void ReadLeagueConfiguration(DoorCall& call, InterBbsInfo& league, const char* systemConfig) {
  InterBbsInfo& info = league;
  call.InterBbsActive = false;
  call.OwnNodeIndex = 0;
  call.LeagueNodes = {};
  call.SendToLeague = [&call, &league](const char* text, std::int16_t colour, const DosDate& date,
                                       const DosTime& time) {
    SendCallerOnelinerToLeague(call, league, text, colour, date, time);
  };
  if (!info.ReadConfiguration(systemConfig, kNodeConfigFileName)) {
    return;
  }
  info.SetProgramIdentity(kProgramName, kProgramVersion, kProgramBeta);
  const int own = info.FindOwnNode();
  if (own >= 0) {
    call.InterBbsActive = true;
    call.OwnNodeIndex = static_cast<std::uint16_t>(own);
  }
  call.LeagueNodes.nodeCount = info.NodeCount();
  call.LeagueNodes.name = [&league](int slot) { return std::string(league.NodeAt(slot).name); };
}

void RereadRenamedLeagueConfiguration(DoorCall& call, InterBbsInfo& league) {
  if (BbsConfigFileRenamed(call.Settings)) {
    ReadLeagueConfiguration(call, league, call.Settings.BBSCONFIGFILENAME);
  }
}

LeagueStore WallLeagueStore(DoorCall& call, const WallLog& log) {
  // One table of the writers' names for the whole collection, not a search of the user file for
  // each packet.
  auto writers = std::make_shared<UserNameIndex>(call.UserDataFile);
  return [&call, log, writers](const LeagueOneliner& oneliner) {
    UserFile& users = call.UserDataFile;
    DataStoreLock lock(users.FileName());
    if (!users.Exists()) {
      // The door's own user opens every user file.
      users.FindOrAddUser(kDoorUserName, nullptr, 0);
    }
    const std::int32_t writer = writers->FindOrAddUser(oneliner.writer.c_str(), nullptr, 0);
    users.Close();
    if (writer < 0) {
      return LeagueStoreResult::UserNotAdded;
    }
    OnelinerFile& wall = call.OnelinerDataFile;
    if (wall.Open(RecordFile::kReadMode)) {
      wall.ReadContents();
      wall.Close();
    }
    if (OnWall(wall, oneliner, writer)) {
      return LeagueStoreResult::AlreadyOnWall;
    }
    const bool stored =
        StoreOneliner(call, oneliner.text.c_str(), oneliner.colour, writer, oneliner.writer,
                      oneliner.bbs, oneliner.date, oneliner.time, true, log);
    // The store wrote the writer's credit and no name.
    writers->KeepAfterOwnWrites();
    return stored ? LeagueStoreResult::Stored : LeagueStoreResult::NotStored;
  };
}

void CheckLeagueAtCallStart(DoorCall& call, InterBbsInfo& league) {
  KitSleep(500);
  call.ProtocolCount = CountProtocols(call.ProtocolTable);
  if (call.ProtocolCount == 0) {
    KitLog("Warning: No transfer protocols loaded");
  }
  KitStartup kit;
  LocalViewOutput output;
  CheckInterBbsAtStartup(league, call.InterBbsActive, call.OwnNodeIndex, call.Settings,
                         WallLeagueStore(call, KitWallLog()), kit, output);
}

void SendCallerOnelinerToLeague(DoorCall& call, InterBbsInfo& league, const char* text,
                                std::int16_t colour, const DosDate& date, const DosTime& time) {
  if (!call.InterBbsActive || !call.CallerRights.SendInterBBS) {
    return;
  }
  KitLogOutput output;
  SendOnelinerToLeague(league, text, colour, call.CallerName.c_str(), call.OwnNodeIndex, date, time,
                       output);
}
