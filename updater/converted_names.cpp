#include "updater/converted_names.h"

#include <algorithm>
#include <cstring>

#include "datastore/name_words.h"

namespace {

// At most three slots in four are taken, so probes stay short.
std::size_t SlotsFor(std::size_t names) {
  return std::max<std::size_t>(16, names + names / 3 + 1);
}

}  // namespace

void ConvertedNames::Reserve(std::size_t names) {
  if (SlotsFor(names) > m_Slots.size())
    Rehash(SlotsFor(names));
}

ConvertedNames::Key ConvertedNames::Prepare(std::string_view name) const {
  Key key;
  MakeKey(name, &key);
  if (!m_Slots.empty())
    __builtin_prefetch(&m_Slots[Home(key.hash)]);
  return key;
}

// name with its ASCII letters made capitals, zeros after it, and its hash: eight bytes a step,
// each mixed in by a multiply (names are short; byte by byte, the hash was a large part of the
// conversion).
void ConvertedNames::MakeKey(std::string_view name, Key* key) {
  key->size = std::min(name.size(), Key::kMaxSize);
  std::memset(key->words, 0, sizeof key->words);
  std::memcpy(key->words, name.data(), key->size);
  std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ key->size;
  for (std::size_t w = 0; w <= key->size / 8; ++w) {
    key->words[w] = FoldWord(key->words[w]);
    hash = (hash ^ key->words[w]) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  key->hash = hash;
}

// The hash's slot by a multiply, so the table needs no power-of-two size.
std::size_t ConvertedNames::Home(std::uint64_t hash) const {
  return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * m_Slots.size()) >> 64);
}

std::size_t ConvertedNames::Probe(const Key& key) const {
  const std::uint32_t check = static_cast<std::uint32_t>(key.hash >> 32);
  for (std::size_t at = Home(key.hash);; at = at + 1 == m_Slots.size() ? 0 : at + 1) {
    const Slot& slot = m_Slots[at];
    if (slot.index < 0)
      return at;
    if (slot.check != check)
      continue;
    // The same hash: the stored name, read where it lies, folded as the key was.
    Key stored;
    MakeKey(m_NameOf(slot.index), &stored);
    if (stored.size == key.size && std::memcmp(stored.words, key.words, sizeof key.words) == 0)
      return at;
  }
}

std::pair<std::int32_t, bool> ConvertedNames::FindOrAdd(const Key& key, std::int32_t index) {
  if (4 * (m_Used + 1) > 3 * m_Slots.size())
    Rehash(SlotsFor(2 * (m_Used + 1)));
  Slot& slot = m_Slots[Probe(key)];
  if (slot.index >= 0)
    return {slot.index, false};
  slot = {static_cast<std::uint32_t>(key.hash >> 32), index};
  ++m_Used;
  return {index, true};
}

std::int32_t ConvertedNames::Find(std::string_view name) const {
  if (m_Slots.empty())
    return -1;
  Key key;
  MakeKey(name, &key);
  return m_Slots[Probe(key)].index;
}

void ConvertedNames::Release() {
  std::vector<Slot>().swap(m_Slots);
  m_Used = 0;
}

// Every name goes again where its hash puts it in a table of slotCount, hashed anew from the
// old file.
void ConvertedNames::Rehash(std::size_t slotCount) {
  std::vector<Slot> old(slotCount);
  old.swap(m_Slots);
  Key key;
  for (const Slot& slot : old) {
    if (slot.index < 0)
      continue;
    MakeKey(m_NameOf(slot.index), &key);
    std::size_t at = Home(key.hash);
    while (m_Slots[at].index >= 0)
      at = at + 1 == m_Slots.size() ? 0 : at + 1;
    m_Slots[at] = slot;
  }
}
