/*
 * Walks names and counts in step, handing out views into the table, not copies.
 */
#include "door/bulletins/top_table_ranking.h"

#include <algorithm>
#include <cstring>

void TopTableRanking::ForEachEntry(const RankingVisitor& visit) {
  const std::size_t entries = std::min(m_Call.TopNames.size(), m_Call.TopCounts.size());
  for (std::size_t i = 0; i < entries; ++i) {
    const NameEntry& name = m_Call.TopNames[i];
    // A name filling its whole array has no zero byte; strnlen then stops at the array's size.
    visit(RankingEntry{std::string_view(name.data(), strnlen(name.data(), name.size())),
                       m_Call.TopCounts[i]});
  }
}
