#include "door/wall/league_store.h"

#include <cstring>
#include <map>

#include "datastore/data_store_lock.h"
#include "door/wall/shown_text.h"
#include "door/wall/store_oneliner.h"
#include "door/wall/wall_step.h"
#include "door/wall/wall_window.h"

namespace {

// One writer's credit for all of their oneliners of the batch: the count, and the stamps of
// the last, which the credits one after the other would have left.
struct Credit {
  int count = 0;
  DosDate date;
  DosTime time;
};

}  // namespace

bool OnWall(const OnelinerFile& wall, const std::string& text, std::int32_t writer,
            std::int16_t bbs, const DosDate& date, const DosTime& time) {
  const std::int32_t stored = StoredCount(wall.GetTotalMessages(0));
  for (int slot = 0; slot < stored; ++slot) {
    if (wall.GetWriter(slot) == writer && wall.GetBbs(slot) == bbs && wall.GetDate(slot) == date &&
        wall.GetTime(slot) == time && wall.GetText(slot) == text) {
      return true;
    }
  }
  return false;
}

std::vector<LeagueArrivalOutcome> StoreLeagueArrivals(DoorCall& call, UserNameIndex& writers,
                                                      const std::vector<LeagueArrival>& arrivals) {
  std::vector<LeagueArrivalOutcome> outcomes(arrivals.size());
  if (arrivals.empty()) {
    return outcomes;
  }
  UserFile& users = call.UserDataFile;
  OnelinerFile& wall = call.OnelinerDataFile;
  DataStoreLock lock(users.FileName());
  if (!users.Exists()) {
    // The door's own user opens every user file.
    users.FindOrAddUser(kDoorUserName, nullptr, 0);
  }
  const bool imageThere = wall.ReloadImage();
  std::map<std::int32_t, Credit> credits;
  std::vector<std::size_t> placed;
  std::vector<std::int32_t> writerOf(arrivals.size(), -1);
  std::vector<std::string> carriers;
  for (std::size_t i = 0; i < arrivals.size(); ++i) {
    const LeagueArrival& arrival = arrivals[i];
    const std::int32_t writer = writers.FindOrAddUser(arrival.writer.c_str(), nullptr, 0);
    users.Close();
    if (writer < 0) {
      outcomes[i].result = LeagueArrivalResult::UserNotAdded;
      continue;
    }
    char text[kOnelinerBufferSize] = {};
    std::strncpy(text, arrival.text.c_str(), OnelinerFile::kMaxText);
    BlankControlBytes(text);
    if (!imageThere) {
      continue;  // NotStored
    }
    if (OnWall(wall, text, writer, arrival.bbs, arrival.date, arrival.time)) {
      outcomes[i].result = LeagueArrivalResult::AlreadyOnWall;
      continue;
    }
    wall.PlaceOneliner(text, arrival.colour, writer, arrival.bbs, arrival.date, arrival.time, true);
    Credit& credit = credits[writer];
    ++credit.count;
    credit.date = arrival.date;
    credit.time = arrival.time;
    writerOf[i] = writer;
    placed.push_back(i);
    if (!arrival.carrier.empty()) {
      carriers.push_back(arrival.carrier);
    }
  }
  if (placed.empty()) {
    writers.KeepAfterOwnWrites();
    return outcomes;
  }

  std::vector<SealedUserRecord> records;
  std::map<std::int32_t, bool> creditedWriter;
  const bool usersWritable = UserFileWritable(call);
  for (const auto& [writer, credit] : credits) {
    std::vector<std::uint8_t> sealed;
    const bool credited = usersWritable && CreditedUserRecord(users, writer, credit.count,
                                                              credit.date, credit.time, sealed);
    creditedWriter[writer] = credited;
    if (credited) {
      records.emplace_back(writer, std::move(sealed));
    }
  }
  const bool committed = CommitWallRecordsAndRemovals(call, lock, records, carriers);
  // The credits wrote no name and no record that did not read before.
  writers.KeepAfterOwnWrites();
  if (!committed) {
    // The placed oneliners leave the image: the next store starts from the file.
    wall.Initialise();
    wall.ReloadImage();
  }
  for (std::size_t i : placed) {
    LeagueArrivalOutcome& outcome = outcomes[i];
    if (!committed) {
      outcome.result = LeagueArrivalResult::NotStored;
      continue;
    }
    outcome.result = LeagueArrivalResult::Stored;
    outcome.lines.push_back("Oneliner written to database");
    outcome.lines.push_back(creditedWriter[writerOf[i]]
                                ? "User record updated"
                                : "Error: Updating user record - Open() failed");
  }
  return outcomes;
}
