#pragma once
// The top-writers table: every user but the door's own record, most oneliners first, equal
// counts in user-file order, users without oneliners last. Built from the user file at start-up,
// after a sysop's delete and for the bulletins.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "door/call/door_call.h"
#include "door/wall/wall_log.h"

// Fills the call's TopNames and TopCounts from the user file, read once from start to end. The
// name is the Handle when HANDLES is on and the Handle is not empty, else the Name, without
// control characters. The buffers are cleared first and hold at least max(user count,
// TOPTABLELENGTH) entries afterwards. Running out of memory is logged; the table then holds
// what fitted.
void BuildTopTable(DoorCall& call, const WallLog& log);

// The users the user file really holds: the count of the header copy in users, but no more than
// the records on disk, so a damaged count never makes the door read or reserve for users that
// are not there. 0 when the file cannot be looked at.
std::int32_t UsersHeld(const UserFile& users);

// One user as the top table sees it: the name to show and the Messages count.
struct TopWriter {
  NameEntry name{};
  std::uint16_t count = 0;
};

// Ranks writers (in user-file order) into names and counts, which hold at least slots entries
// and are all zero on entry; slots is the number of table entries the ranking may use (the user
// count). A stable counting sort on the count: O(n).
//
// It gives what inserting the users one by one gives (RankTopWritersByInsertion, kept with the
// tests as the reference) with one mend:
// the insertion takes an entry with an empty name for a free one, so a user whose record has no
// name but a count above 0 would be overwritten by a later user and push the table out of order.
// Here such a user keeps its place like any other. A user with an empty name and no oneliners
// is left out, as the insertion leaves it out (it fills a free entry with nothing). Entries of
// names and counts past the ranked ones are cleared.
void RankTopWriters(const std::vector<TopWriter>& writers, std::size_t slots,
                    std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts);

// The same ranking built up user by user, as the start-up reads the user file: each name goes into
// one compact run of characters (a few bytes a user rather than a full entry), and Place writes
// every entry once, straight to its ranked place.
class TopWriterRanking {
 public:
  // Room for users users; false when memory runs out (Add then still works, or fails the same way).
  bool Reserve(std::size_t users);
  // The next user in user-file order; name is cut to kNameEntrySize - 1 characters. AddShown makes
  // control bytes blanks on the way in, as the tables show names. False when memory runs out.
  bool Add(std::string_view name, std::uint16_t count) { return Append(name, count, false); }
  bool AddShown(std::string_view name, std::uint16_t count) { return Append(name, count, true); }
  std::size_t Users() const { return m_Counts.size(); }
  // Writes the ranked table to the first min(kept users, slots) entries of names and counts (as
  // far as they reach) and clears every entry after those.
  void Place(std::size_t slots, std::vector<NameEntry>& names,
             std::vector<std::uint16_t>& counts) const;

 private:
  bool Append(std::string_view name, std::uint16_t count, bool shown);

  std::vector<char> m_Chars;  // the first m_Used hold the names
  std::size_t m_Used = 0;
  std::vector<std::uint8_t> m_Lengths;
  std::vector<std::uint16_t> m_Counts;
};
