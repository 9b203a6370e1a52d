#include "door/league_steps.h"

#include <memory>

#include "datastore/data_store_lock.h"
#include "datastore/user_name_index.h"
#include "door/downloads/protocols.h"
#include "door/local_modes.h"
#include "door/wall/league_store.h"
#include "doorkit/kit.h"

namespace {

// The wall's store of the league's oneliners behind the league's interface: one table of the
// writers' names for the whole collection, not a search of the user file for each packet.
class WallStore : public LeagueStore {
 public:
  explicit WallStore(DoorCall& call) : m_Call(call), m_Writers(call.UserDataFile) {}

  void WhileSettled(const std::function<void()>& work) override {
    DataStoreLock lock(m_Call.UserDataFile.FileName());
    work();
  }

  std::vector<LeagueStoreOutcome> Store(const std::vector<ClaimedOneliner>& oneliners) override {
    std::vector<LeagueArrival> arrivals;
    arrivals.reserve(oneliners.size());
    for (const ClaimedOneliner& claimed : oneliners) {
      const LeagueOneliner& o = claimed.oneliner;
      arrivals.push_back({o.text, o.colour, o.writer, o.bbs, o.date, o.time, claimed.claimPath});
    }
    std::vector<LeagueStoreOutcome> outcomes;
    for (LeagueArrivalOutcome& arrival : StoreLeagueArrivals(m_Call, m_Writers, arrivals)) {
      outcomes.push_back({ResultOf(arrival.result), std::move(arrival.lines)});
    }
    return outcomes;
  }

 private:
  static LeagueStoreResult ResultOf(LeagueArrivalResult result) {
    switch (result) {
      case LeagueArrivalResult::Stored:
        return LeagueStoreResult::Stored;
      case LeagueArrivalResult::AlreadyOnWall:
        return LeagueStoreResult::AlreadyOnWall;
      case LeagueArrivalResult::UserNotAdded:
        return LeagueStoreResult::UserNotAdded;
      case LeagueArrivalResult::NotStored:
        break;
    }
    return LeagueStoreResult::NotStored;
  }

  DoorCall& m_Call;
  UserNameIndex m_Writers;
};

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

std::unique_ptr<LeagueStore> WallLeagueStore(DoorCall& call) {
  return std::make_unique<WallStore>(call);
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
                         *WallLeagueStore(call), kit, output);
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
