#pragma once
// The order of the top-writers table: every user but the door's own record, most oneliners
// first, equal counts in user-file order, users without oneliners last.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "door/door_state.h"

// One user as the top table sees it: the name to show and the Messages count.
struct TopWriter {
  NameEntry name{};
  std::uint16_t count = 0;
};

// Ranks writers (in user-file order) into names and counts, which hold at least slots entries
// and are all zero on entry; slots is the number of table entries the ranking may use (the user
// count). A stable counting sort on the count: O(n).
//
// It gives what inserting the users one by one gives (RankTopWritersByInsertion) with one mend:
// the insertion takes an entry with an empty name for a free one, so a user whose record has no
// name but a count above 0 would be overwritten by a later user and push the table out of order.
// Here such a user keeps its place like any other. A user with an empty name and no oneliners
// is left out, as the insertion leaves it out (it fills a free entry with nothing).
void RankTopWriters(const std::vector<TopWriter>& writers, std::size_t slots,
                    std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts);

// The same ranking in place: the first users entries of names and counts hold the writers in
// user-file order, and afterwards the ranked table, with zero entries after the last one kept.
// The start-up fills the table straight from the user file this way, so no second copy of every
// name is made; RankTopWriters is this on a copy.
void RankTopWritersInPlace(std::size_t users, std::size_t slots, std::vector<NameEntry>& names,
                           std::vector<std::uint16_t>& counts);

// The ranking as a direct insertion, user after user: at the first entry whose count is below
// the user's, the rest moves down one place (the last entry drops off) and the user goes in;
// else at the first entry without a name. O(n^2); kept as the reference that the fast ranking
// is checked and measured against.
void RankTopWritersByInsertion(const std::vector<TopWriter>& writers, std::size_t slots,
                               std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts);
