#include "updater/user_index_map.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>

#include "base/file_names.h"

UserIndexMap::UserIndexMap() : m_Names([this](std::int32_t index) { return NameOf(index); }) {}

UserIndexMap::~UserIndexMap() {
  if (m_Fd >= 0)
    close(m_Fd);
}

std::string_view UserIndexMap::NameOf(std::int32_t index) const {
  const off_t at = UserFileRev1::kHeaderSize + off_t{UserFileRev1::kRecordSize} * index;
  if (m_Fd < 0 || index < 0 ||
      pread(m_Fd, m_Record, sizeof m_Record, at) != static_cast<ssize_t>(sizeof m_Record))
    return std::string_view();
  return UserFileRev1::NameOf(m_Record);
}

void UserIndexMap::Build(UserFileRev1& users) {
  if (!users.ReadHeader() || users.GetRevision() != 1)
    return;  // not converted in this run: nothing to map to
  m_Known = true;
  m_Fd = open(ResolveFileName(users.FileName()).c_str(), O_RDONLY | O_CLOEXEC);
  const std::int32_t count = users.GetUserCount();
  const std::size_t fit = OldRecordsThatFit(users, count);
  m_Names.Reserve(fit);
  m_First.assign(fit / 64 + 1, 0);
  // The records are read a block at a time; each name's slot is fetched a few records ahead of
  // its lookup.
  constexpr std::int32_t kAhead = 8;
  ConvertedNames::Key keys[kAhead];
  const auto mark = [this](std::int32_t index, bool first) {
    const auto word = static_cast<std::size_t>(index) / 64;
    if (word >= m_First.size())
      m_First.resize(word + 1, 0);
    if (first)
      m_First[word] |= std::uint64_t{1} << (index % 64);
    m_Records = index + 1;
  };
  const bool whole =
      ForEachOldBlock(users, count, [&](const std::uint8_t* records, std::int32_t n) {
        const auto name = [records](std::int32_t r) {
          return UserFileRev1::NameOf(records +
                                      static_cast<std::size_t>(r) * UserFileRev1::kRecordSize);
        };
        const std::int32_t base = m_Records;
        for (std::int32_t r = 0; r < n && r < kAhead; ++r)
          keys[r] = m_Names.Prepare(name(r));
        for (std::int32_t r = 0; r < n; ++r) {
          mark(base + r, m_Names.FindOrAdd(keys[r % kAhead], base + r).second);
          if (r + kAhead < n)
            keys[r % kAhead] = m_Names.Prepare(name(r + kAhead));
        }
      });
  // A record that cannot be read repeats the one in the buffer, and so would the rest.
  if (!whole) {
    const std::int32_t index = m_Records;
    const auto [first, added] = m_Names.FindOrAdd(users.NameView(), index);
    mark(index, added);
    m_Repeated = index;
    m_RepeatedFirst = first;
  }
}

std::int32_t UserIndexMap::Rank(std::int32_t first) const {
  const auto word = static_cast<std::size_t>(first) / 64;
  std::int32_t rank = 0;
  for (std::size_t w = 0; w < word; ++w)
    rank += std::popcount(m_First[w]);
  const std::uint64_t below = (std::uint64_t{1} << (first % 64)) - 1;
  return rank + std::popcount(m_First[word] & below);
}

std::int32_t UserIndexMap::NewIndexOf(std::int32_t oldIndex) const {
  if (!m_Known)
    return oldIndex == -2 ? -1 : oldIndex;
  if (oldIndex < 0 || oldIndex >= m_Records)
    return -1;
  if (IsFirst(oldIndex))
    return Rank(oldIndex);
  std::int32_t first = m_RepeatedFirst;
  if (oldIndex != m_Repeated)
    first = m_Names.Find(NameOf(oldIndex));
  return first >= 0 && IsFirst(first) ? Rank(first) : -1;
}
