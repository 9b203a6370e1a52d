#pragma once
// The names of the converted user file so far, letter case ignored (ASCII letters only, as
// FindUser compares), each with the old record of its first occurrence: what FindOrAddUser would
// find by scanning the converted file, in constant time and in memory that does not grow with
// the names. One flat open-addressing table of eight-byte slots, sized once for the records the
// old file can hold: a slot keeps the name's hash and its old record, and a name whose hash
// matches is compared in place, in the old file, through nameOf.

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

class ConvertedNames {
 public:
  // The name of old record index (at most 40 bytes), read from the old file; valid until the
  // next call.
  using NameOf = std::function<std::string_view(std::int32_t index)>;

  // A name folded and hashed, ready for FindOrAdd. Names are Name fields: at most 40 bytes.
  struct Key {
    static constexpr std::size_t kMaxSize = 40;
    std::uint64_t words[kMaxSize / 8 + 1];  // the folded name, then zeros to the end
    std::size_t size;
    std::uint64_t hash;
  };

  explicit ConvertedNames(NameOf nameOf) : m_NameOf(std::move(nameOf)) {}

  // Room for names names: the table's one size. It grows (rehashed from the old file) only
  // when more names come.
  void Reserve(std::size_t names);

  // name's key, its slot fetched into the cache meanwhile: a lookup that waits for memory is
  // most of its cost, so a caller prepares a few names ahead of their lookups.
  Key Prepare(std::string_view name) const;

  // The old record of the name's first occurrence, and whether this call added it (as the
  // first occurrence at record index).
  std::pair<std::int32_t, bool> FindOrAdd(const Key& key, std::int32_t index);
  std::pair<std::int32_t, bool> FindOrAdd(std::string_view name, std::int32_t index) {
    return FindOrAdd(Prepare(name), index);
  }
  // The old record of the name's first occurrence; -1 when it is not held.
  std::int32_t Find(std::string_view name) const;

  // The table's memory given back; no name is held after it.
  void Release();

 private:
  struct Slot {
    std::uint32_t check = 0;  // the upper half of the hash, so a probe rarely reads a name
    std::int32_t index = -1;  // the old record of the first occurrence; -1: free
  };

  static void MakeKey(std::string_view name, Key* key);
  std::size_t Home(std::uint64_t hash) const;
  // The slot that holds key's name, or the free slot where it would go.
  std::size_t Probe(const Key& key) const;
  void Rehash(std::size_t slotCount);

  NameOf m_NameOf;
  std::vector<Slot> m_Slots;
  std::size_t m_Used = 0;
};
