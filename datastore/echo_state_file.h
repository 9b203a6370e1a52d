#pragma once
// QuilEcho.Dbf: what the echomail wall keeps beside the two data files, which keep their layout.
// The wall line of a post from the echo area carries a BBS number of its own range; this file
// names the source BBS of each such number, and holds the door's last-read number of the area
// and the MSGIDs already stored, so a run reads only what is new and stores nothing twice.
//
// Layout, all numbers little-endian:
//
//   offset     size  field
//   0          8     "QuilEcho"
//   8          2     revision, 1
//   10         2     S, source records (at most kMaxSources)
//   12         2     M, MSGID records (at most kMaxMsgids)
//   14         2     0
//   16         4     last-read: the highest message number of the area already read
//   20         4     area key: CRC-32 of the area's kind and path, as AreaKey gives it
//   24         4     0
//   28         4     CRC-32 of bytes 0 to 27
//   32         48*S  source records:
//                      0  2   BBS number (int16, kFirstEchoBbs and up)
//                      2  41  name, zero-terminated, zero-filled
//                      43 1   0
//                      44 4   CRC-32 of bytes 0 to 43
//   32+48*S    12*M  MSGID records, the oldest first:
//                      0  8   64-bit FNV-1a hash of the MSGID text
//                      8  4   CRC-32 of bytes 0 to 7
//
// A damaged header (size, mark, revision, counts or CRC) makes the whole file unusable; a record
// whose CRC does not match is dropped alone.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The BBS numbers of wall lines from the echo area: above every league slot (0 to 255) and
// every row of the per-BBS counters, so those rows are never counted for them.
inline constexpr std::int16_t kFirstEchoBbs = 1000;

struct EchoSource {
  std::int16_t bbs = 0;
  std::string name;  // at most kMaxSourceName characters

  friend bool operator==(const EchoSource&, const EchoSource&) = default;
};

struct EchoState {
  static constexpr int kMaxSources = 256;
  static constexpr int kMaxMsgids = 4096;
  static constexpr int kMaxSourceName = 40;

  std::uint32_t lastRead = 0;
  std::uint32_t areaKey = 0;
  std::vector<EchoSource> sources;
  std::vector<std::uint64_t> msgids;  // oldest first

  // The source name of a wall line's BBS number; empty when the number is none of the table's.
  std::string SourceName(std::int16_t bbs) const;
  bool HasMsgid(std::string_view msgid) const;
  // Keeps msgid, dropping the oldest beyond kMaxMsgids.
  void RememberMsgid(std::string_view msgid);
  // The number of name (compared ignoring ASCII case), or a new one. When the table is full, the
  // entry longest unused whose number inUse does not claim makes room; -1 when every entry is
  // in use. A name used again moves to the end, so the table keeps the names seen last.
  template <typename InUse>
  std::int16_t SourceNumber(std::string_view name, InUse inUse);

  friend bool operator==(const EchoState&, const EchoState&) = default;
};

inline constexpr const char* kEchoStateFileName = "QuilEcho.Dbf";
inline constexpr int kEchoStateHeaderSize = 32;
inline constexpr int kEchoSourceRecordSize = 48;
inline constexpr int kEchoMsgidRecordSize = 12;

std::uint64_t MsgidHash(std::string_view msgid);
// The area key of an area of kind ("msg" or "jam") at path.
std::uint32_t AreaKey(std::string_view kind, std::string_view path);

std::vector<std::uint8_t> EncodeEchoState(const EchoState& state);

enum class EchoStateRead { Read, Missing, Damaged, Unreadable };

// Decodes bytes into state. Damaged when the header is not sound (state is then left empty);
// dropped counts the records that were dropped for their CRC.
EchoStateRead DecodeEchoState(const std::vector<std::uint8_t>& bytes, EchoState& state,
                              int& dropped);

// Reads the file (its name resolved ignoring case). Missing leaves a fresh state; Unreadable is
// a file that is there and cannot be read whole (no permission, not a regular file).
EchoStateRead ReadEchoStateFile(const std::string& fileName, EchoState& state, int& dropped);

// Writes the encoded state to fileName (created or truncated, permissions taken from modeOf
// when it exists) and closes it; false when it cannot be written whole.
bool WriteEchoStateFile(const std::string& fileName, const EchoState& state,
                        const std::string& modeOf);

template <typename InUse>
std::int16_t EchoState::SourceNumber(std::string_view name, InUse inUse) {
  auto same = [&](const std::string& other) {
    if (other.size() != name.size()) {
      return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
      char a = other[i], b = name[i];
      if (a >= 'a' && a <= 'z')
        a = static_cast<char>(a - 32);
      if (b >= 'a' && b <= 'z')
        b = static_cast<char>(b - 32);
      if (a != b) {
        return false;
      }
    }
    return true;
  };
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (same(sources[i].name)) {
      EchoSource found = sources[i];
      sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
      sources.push_back(found);
      return found.bbs;
    }
  }
  std::int16_t number = -1;
  if (static_cast<int>(sources.size()) < kMaxSources) {
    // The lowest number no entry has.
    for (int candidate = 0; candidate < kMaxSources && number < 0; ++candidate) {
      const auto bbs = static_cast<std::int16_t>(kFirstEchoBbs + candidate);
      bool taken = false;
      for (const EchoSource& source : sources) {
        taken = taken || source.bbs == bbs;
      }
      if (!taken && !inUse(bbs)) {
        number = bbs;
      }
    }
  }
  if (number < 0) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (!inUse(sources[i].bbs)) {
        number = sources[i].bbs;
        sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }
  if (number >= 0) {
    sources.push_back({number, std::string(name.substr(0, kMaxSourceName))});
  }
  return number;
}
