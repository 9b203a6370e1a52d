#pragma once
// Readers of the revision 1 data files that the updater converts. Little-endian throughout.
//
//   QuilData.Dbf, revision 1 (1123 bytes):
//     0 RevisionHeader (83)   83 CreatedDate   87 TodayDate   91 UsesToday (int32)
//     95 TodayMessages (int32)   99 TotalMessages (int32)
//     103 20 records of 51 bytes: Text (47: 46 characters and the terminator), Writer (int32)
//   QuilUser.Dbf, revision 1: the 87-byte user-file header (UserCount at 83), then records of
//     43 bytes at 87 + 43 * i: Name (41: 40 characters and the terminator), Messages (int16).
//     No CRC: records are taken as they are.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datastore/contents_file.h"
#include "datastore/dos_date_time.h"

class OnelinerFileRev1 : public ContentsFile {
 public:
  static constexpr int kImageSize = 1123;
  static constexpr int kSlots = 20;
  static constexpr int kMaxText = 46;

  OnelinerFileRev1(const char* fileName, std::int16_t mode);

  bool Initialise() override;
  bool ReadContents();

  std::int16_t GetRevision() const;
  DosDate GetCreatedDate() const;
  DosDate GetTodayDate() const;
  std::int32_t GetUsesToday() const;
  std::int32_t GetTodayMessages() const;
  std::int32_t GetTotalMessages() const;
  // The empty text and writer -2 for a slot outside 0-19.
  std::string GetText(int slot) const;
  std::int32_t GetWriter(int slot) const;
};

class UserFileRev1 : public ContentsFile {
 public:
  static constexpr int kHeaderSize = 87;
  static constexpr int kRecordSize = 43;
  static constexpr int kMaxName = 40;

  UserFileRev1(const char* fileName, std::int16_t mode);

  bool Initialise() override;
  bool ReadHeader();
  // A record that cannot be read in full leaves the previous one in the buffer.
  bool ReadUser(std::int32_t index);
  // The records from index first on, at most count of them, into records (kRecordSize bytes
  // each) in one read: how many were read, fewer than count where ReadUser would fail. The last
  // one read is left in the buffer, as ReadUser leaves it.
  std::int32_t ReadUsers(std::int32_t first, std::int32_t count, std::uint8_t* records);
  // NameView and GetMessages of a record read by ReadUsers.
  static std::string_view NameOf(const std::uint8_t* record);
  static std::int16_t MessagesOf(const std::uint8_t* record);

  std::int16_t GetRevision() const;
  std::int32_t GetUserCount() const;
  std::string GetName() const;
  // The same without a copy; valid until the next ReadUser.
  std::string_view NameView() const;
  std::int16_t GetMessages() const;

 private:
  std::unique_ptr<std::uint8_t[]> m_pUser;
};

// How many old user records users' file can hold of count: a damaged count reserves nothing
// beyond them.
std::size_t OldRecordsThatFit(const UserFileRev1& users, std::int32_t count);

// Hands the old user records 0 to count - 1 to visit (the records, how many) a block at a time,
// up to the first that cannot be read; false when there was one.
template <typename Visit>
bool ForEachOldBlock(UserFileRev1& users, std::int32_t count, Visit visit) {
  constexpr std::int32_t kBlockRecords = 1536;  // 64.5 KiB: each read bypasses the stream's buffer
  std::vector<std::uint8_t> block(kBlockRecords * UserFileRev1::kRecordSize);
  for (std::int32_t first = 0; first < count;) {
    const std::int32_t wanted = std::min(kBlockRecords, count - first);
    const std::int32_t got = users.ReadUsers(first, wanted, block.data());
    visit(static_cast<const std::uint8_t*>(block.data()), got);
    if (got < wanted)
      return false;
    first += got;
  }
  return true;
}
