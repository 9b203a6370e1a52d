#pragma once
// The two data files built and read byte by byte from their published layouts, for tests and
// benchmarks only. Nothing here uses the data store's code (its own CRC-32 included), so a test
// that compares the programs' files with these bytes checks the format, not the writer.
//
// QuilData.Dbf, revision 2, 8845 bytes:
//      0  revision header (83 bytes, RevisionHeader)
//     83  CreatedDate          87  TodayDate          91  ResetDate[256]   (4 bytes each)
//   1115  UsesToday          1119  TodayMessages    1123  ResetMessages[256]
//   2147  TotalMessages[256] 3171  TotalPackets[256]                       (int32 each)
//   4195  50 slots of 93 bytes: text 77, colour 2, writer 4, bbs 2, date 4, time 4
// QuilUser.Dbf, revision 2: the revision header, the user count (int32 at 83), then records of
// 114 bytes: name 41, handle 41, rights 1, 9 spare, messages 2, LastOnDate 4, LastOnTime 4,
// LastWriteDate 4, LastWriteTime 4, CRC-32 of the first 110 bytes 4.
// A date is year (2 bytes), day, month; a time is minute, hour, hundredths, second.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

using Bytes = std::string;

void PutLe(Bytes& bytes, std::size_t offset, std::uint32_t value, int size);
// 0 when the field reaches past the end.
std::uint32_t GetLe(const Bytes& bytes, std::size_t offset, int size);
std::int32_t GetLeSigned(const Bytes& bytes, std::size_t offset, int size);

// The CRC-32 of ZIP, bit by bit. A block followed by its own CRC gives kCrc32Residue.
std::uint32_t Crc32Of(std::string_view bytes);
inline constexpr std::uint32_t kCrc32Residue = 0x2144DF1C;

// "\n", 19 blanks, three 0xFE, title, three 0xFE, "\n", zeros up to 80, 0x1A and the revision:
// the 83 bytes that open both files.
Bytes RevisionHeader(const std::string& title, int revision);
// " Quillboard Data File - Revision 2 " and " QUILLBOARD User File - Revision 2 " for 2.
std::string DataFileTitle(int revision);
std::string UserFileTitle(int revision);

inline std::vector<std::uint8_t> ToVector(std::string_view bytes) {
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

struct Date {
  int year = 0, day = 0, month = 0;
};
struct Time {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// "\n\n[Deleted]\n\n": the text of a deleted slot.
inline const std::string kDeletedMarker = "\n\n[Deleted]\n\n";

// QuilData.Dbf of revision 2, built with setters and read with getters at the layout's offsets.
class DataFile {
 public:
  static constexpr std::size_t kSize = 8845;
  static constexpr std::size_t kSlots = 50;
  // Created and reset on 1 January 1996, as a file in use would be; everything else zero.
  DataFile();
  explicit DataFile(Bytes bytes) : m_Bytes(std::move(bytes)) {}

  DataFile& CreatedDate(Date date);
  DataFile& TodayDate(Date date);
  DataFile& ResetDate(int row, Date date);
  DataFile& UsesToday(std::int32_t uses);
  DataFile& TodayMessages(std::int32_t count);
  DataFile& ResetMessages(int row, std::int32_t count);
  DataFile& TotalMessages(int row, std::int32_t count);
  DataFile& TotalPackets(int row, std::int32_t count);
  // A oneliner in a slot; counters are left alone. A text of 77 characters or more fills the
  // whole field, without its terminating zero.
  DataFile& Slot(int slot, const std::string& text, int colour, std::int32_t writer, int bbs,
                 Date date = {1996, 7, 3}, Time time = {9, 5, 3, 0});

  std::int32_t UsesToday() const { return GetLeSigned(m_Bytes, 1115, 4); }
  std::int32_t TodayMessages() const { return GetLeSigned(m_Bytes, 1119, 4); }
  std::int32_t ResetMessages(int row) const { return GetLeSigned(m_Bytes, 1123 + 4 * row, 4); }
  std::int32_t TotalMessages(int row) const { return GetLeSigned(m_Bytes, 2147 + 4 * row, 4); }
  std::int32_t TotalPackets(int row) const { return GetLeSigned(m_Bytes, 3171 + 4 * row, 4); }
  int Revision() const { return GetLeSigned(m_Bytes, 81, 2); }
  Date TodayDate() const;
  std::string Text(int slot) const;
  int Colour(int slot) const { return GetLeSigned(m_Bytes, SlotOffset(slot) + 77, 2); }
  std::int32_t Writer(int slot) const { return GetLeSigned(m_Bytes, SlotOffset(slot) + 79, 4); }
  int Bbs(int slot) const { return GetLeSigned(m_Bytes, SlotOffset(slot) + 83, 2); }
  Date SlotDate(int slot) const;
  Time SlotTime(int slot) const;

  const Bytes& bytes() const { return m_Bytes; }

  static std::size_t SlotOffset(int slot) { return 4195 + 93 * static_cast<std::size_t>(slot); }

 private:
  Bytes m_Bytes;
};

inline constexpr std::uint8_t kNewUserRights = 0x39;  // write, view, download, send
inline constexpr std::uint8_t kAllRights = 0x3F;

// A user record of QuilUser.Dbf.
struct User {
  std::string name;
  std::string handle;
  std::uint8_t rights = kNewUserRights;
  std::uint16_t messages = 0;
  Date lastOnDate{}, lastWriteDate{};
  Time lastOnTime{}, lastWriteTime{};
};

inline constexpr std::size_t kUserHeaderSize = 87;
inline constexpr std::size_t kUserRecordSize = 114;
inline std::size_t UserRecordAt(int index) {
  return kUserHeaderSize + kUserRecordSize * static_cast<std::size_t>(index);
}

// The 114 bytes of a record with its CRC-32. A name or handle of 41 characters or more fills its
// whole field, without its terminating zero.
Bytes UserRecord(const User& user);
// The 87-byte header: revision header and user count.
Bytes UserFileHeader(std::int32_t count, int revision = 2);
// Header and records.
Bytes UserFile(const std::vector<User>& users, int revision = 2);

// A record read back from QuilUser.Dbf; crcOk tells whether its CRC-32 checks.
struct StoredUser {
  std::string name, handle;
  std::uint8_t rights = 0;
  std::uint16_t messages = 0;
  Date lastOnDate, lastWriteDate;
  Time lastOnTime, lastWriteTime;
  bool crcOk = false;
};
std::int32_t UserCount(const Bytes& userFile);
// An empty record (crcOk false) when the file does not hold record index.
StoredUser ReadUser(const Bytes& userFile, int index);

// QuilEcho.Dbf: the header with lastRead and areaKey, one record per source (BBS number and
// name) and one per MSGID hash, each with its CRC-32.
Bytes EchoStateFile(std::uint32_t lastRead, std::uint32_t areaKey,
                    const std::vector<std::pair<int, std::string>>& sources,
                    const std::vector<std::uint64_t>& msgidHashes = {});

}  // namespace testkit
