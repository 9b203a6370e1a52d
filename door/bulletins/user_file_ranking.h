#pragma once
// The bulletins' ranking streamed from one pass over the door's user file, for the end of a call:
// users without oneliners are handed over as the pass meets them, in user-file order; the writers
// are held (their record and count only, eight bytes each) and handed over after the pass, most
// oneliners first, equal counts in user-file order, their names read back from the same open
// file a few hundred records at a time, in file order. Memory grows with the writers, not with
// the users, and not with their names.
//
// Every user but the door's own record, under the name the top table lists (the Handle when
// HANDLES is on and the Handle is not empty, else the Name); a damaged record reads as empty and
// is left out. At the end of a call:
//
//   UserFileRanking ranking(call.UserDataFile, call.DoorUserIndex, call.Settings.HANDLES);
//   GenerateBulletins(call.Settings, ranking, progress, log);

#include <cstdint>

#include "datastore/user_file.h"
#include "door/bulletins/ranking.h"

class UserFileRanking : public RankingSource {
 public:
  // users: the call's user file with its header copy read; the pass reads the records the header
  // copy counts, up to the end of the file.
  UserFileRanking(UserFile& users, std::int32_t doorUser, bool handles)
      : m_Users(users), m_DoorUser(doorUser), m_Handles(handles) {}

  void ForEachEntry(const RankingVisitor& visit) override;
  // False after a walk that lacked users: the user file could not be opened, memory for the
  // writers ran out (the writers that fitted were handed over), or a writer's record could no
  // longer be read for its name (it is left out). The walk leaves the user file's current record
  // as the last one it read.
  bool Complete() const { return m_Complete; }

 private:
  UserFile& m_Users;
  std::int32_t m_DoorUser;
  bool m_Handles;
  bool m_Complete = false;
};
