#pragma once
// The ranking the bulletins are written from: one entry (name, count of oneliners written) for
// every user but the door's own record.
//
// ForEachEntry hands the entries over in one walk, so a source can stream them from one pass
// over the user file without holding every user. Entries with a count above 0 come in ranking
// order (highest count first, equal counts in user-file order); entries with count 0 come in
// user-file order. The two groups may come in any interleaving, since no bulletin lists both.
// The bulletins show at most 40 characters of a name; it need only stay valid during the call
// that receives it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct RankingEntry {
  std::string_view name;
  std::uint16_t count = 0;
};

using RankingVisitor = std::function<void(const RankingEntry& entry)>;

class RankingSource {
 public:
  virtual ~RankingSource() = default;
  virtual void ForEachEntry(const RankingVisitor& visit) = 0;
};

// A ranking held in memory, already in ranking order; the names lie in one run of characters.
class RankingList : public RankingSource {
 public:
  struct Item {
    std::string name;
    std::uint16_t count = 0;
  };

  RankingList() = default;
  explicit RankingList(const std::vector<Item>& items) {
    for (const Item& item : items)
      Add(item.name, item.count);
  }

  void Add(std::string_view name, std::uint16_t count) {
    m_Entries.push_back({m_Names.size(), name.size(), count});
    m_Names.append(name);
  }
  void ForEachEntry(const RankingVisitor& visit) override {
    for (const Entry& entry : m_Entries)
      visit(RankingEntry{std::string_view(m_Names).substr(entry.start, entry.length), entry.count});
  }

 private:
  struct Entry {
    std::size_t start;
    std::size_t length;
    std::uint16_t count;
  };
  std::string m_Names;
  std::vector<Entry> m_Entries;
};
