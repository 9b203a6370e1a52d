#pragma once
// The top-writers table: every user but the door's own record, most oneliners first, equal
// counts in user-file order, users without oneliners last. The call keeps the rows the screen
// shows (TOPTABLELENGTH), chosen in one pass over the user file: at start-up in the pass that
// finds or adds the caller, and again after a sysop's delete.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "datastore/user_file.h"
#include "door/call/door_call.h"
#include "door/wall/wall_log.h"

// Fills the call's TopNames and TopCounts with the first TOPTABLELENGTH rows of the ranking,
// from the table start-up held (StartupTopTable) while the user file is unchanged since, else
// from one pass over the user file. The name is the Handle when HANDLES is on and the Handle is
// not empty, else the Name, without control characters; rows without a user are cleared.
// Running out of memory is logged; the table is then empty.
void BuildTopTable(DoorCall& call, const WallLog& log);

// The rows of the table: TOPTABLELENGTH, none when it is not above 0.
std::size_t TopTableRows(const Settings& s);

// The name a record is listed under in the top table and the bulletins: its Handle when handles
// is on and the Handle is not empty, else its Name, as the record holds them.
std::string_view ListedName(const std::uint8_t* record, bool handles);

// One user as the top table sees it: the name to show and the Messages count.
struct TopWriter {
  NameEntry name{};
  std::uint16_t count = 0;
};

// The first rows of the ranking, chosen while the users are taken one by one in user-file order,
// in memory for those rows only: O(log rows) for a user that gets in, one comparison for one that
// does not. The order is what inserting every user gives (RankTopWritersByInsertion, kept with
// the tests as the reference), cut to the rows, with one mend: the insertion takes an entry with
// an empty name for a free one, so a user whose record has no name but a count above 0 would be
// overwritten by a later user and push the table out of order; here such a user keeps its place
// like any other. A user with an empty name and no oneliners is left out, as the insertion leaves
// it out (it fills a free entry with nothing).
class TopWriterSelection {
 public:
  // Room for rows rows; false when memory runs out (nothing is kept then).
  bool Reserve(std::size_t rows);
  // True when a user taken now with this count would be kept. A record whose count would not be
  // kept needs no further look: not even its CRC, since a damaged record (read as zeros) is left
  // out as well.
  bool WouldKeep(std::uint16_t count) const {
    return m_Rows.size() < m_Room || (!m_Rows.empty() && count > m_Rows.front().count);
  }
  // The next user; index orders equal counts and is above every earlier user's. The name is cut to
  // kNameEntrySize - 1 characters; AddShown makes its control bytes blanks, as the tables show
  // names.
  void Add(std::string_view name, std::uint16_t count, std::int32_t index) {
    Take(name, count, index, false);
  }
  void AddShown(std::string_view name, std::uint16_t count, std::int32_t index) {
    Take(name, count, index, true);
  }
  // Takes the records of a block of the user file: every user but doorUser, under ListedName.
  void AddRecords(const UserFile& users, const UserFile::RecordBlock& block, std::int32_t doorUser,
                  bool handles);
  // Takes the user at index again, its record as it now stands (name shown as AddShown shows it,
  // count), in place of what was taken before; index may lie anywhere among the earlier ones.
  // False when the rows cannot tell without the users they did not keep: the user was kept and
  // would now rank elsewhere or be left out.
  bool Retake(std::int32_t index, std::string_view name, std::uint16_t count);
  // Writes the ranked rows to the first entries of names and counts (as far as both reach) and
  // clears every entry after them.
  void Place(std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts) const;

 private:
  struct Row {
    std::uint16_t count;
    std::int32_t index;
    NameEntry name;
  };
  // Row a ranks below row b: fewer oneliners, or as many and later in the file.
  static bool Below(const Row& a, const Row& b) {
    return a.count != b.count ? a.count < b.count : a.index > b.index;
  }
  static bool Above(const Row& a, const Row& b) { return Below(b, a); }
  void Take(std::string_view name, std::uint16_t count, std::int32_t index, bool shown);
  // Keeps row when it ranks among the rows; it may come in any order.
  void Insert(Row row);
  static void SetName(NameEntry& entry, std::string_view name, bool shown);

  // A heap whose front is the lowest kept row, the one the next user must beat.
  std::vector<Row> m_Rows;
  std::size_t m_Room = 0;
};

// Ranks writers (in user-file order) into the first min(slots, entries) entries of names and
// counts through a TopWriterSelection and clears the entries after them.
void RankTopWriters(const std::vector<TopWriter>& writers, std::size_t slots,
                    std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts);

// Start-up's side of BuildTopTable: holds the selection, ranked from the user file as it now
// stands, in the call's StartupTopTable for the next BuildTopTable.
void HoldStartupTopTable(DoorCall& call, const TopWriterSelection& selection);
