#pragma once
// UserFile: QuilUser.Dbf, every user the door has seen. Users are known by their index, the
// record's position. All numbers little-endian.
//
//   Header (87 bytes): RevisionHeader (83, " QUILLBOARD User File - Revision %i ", revision 2),
//                      UserCount (int32)
//   Record i at 87 + 114 * i (114 bytes):
//     offset  size  field
//          0    41  Name, at most 40 characters, zero-terminated, zero-filled
//         41    41  Handle, the same form
//         82     1  Rights (bits below; 6 and 7 zero)
//         83     9  reserved, zero
//         92     2  Messages (uint16)
//         94     4  LastOnDate      98  4  LastOnTime
//        102     4  LastWriteDate  106  4  LastWriteTime
//        110     4  Crc (uint32): CRC-32 of bytes 0-109
//
// m_pContents holds the header, m_pUser the current record; the record's fields are read and
// set on that copy through Current() (user_record.h), and only the record and header
// operations touch the file. Operations on a missing
// buffer or a negative index stop the program (assertions with the source name USER2), so
// Initialise first.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datastore/contents_file.h"
#include "datastore/count_repair.h"
#include "datastore/crc32.h"
#include "datastore/dos_date_time.h"
#include "datastore/user_record.h"

class UserFile : public ContentsFile {
 public:
  static constexpr int kHeaderSize = 87;
  static constexpr int kRecordSize = UserRecordView::kSize;
  static constexpr int kNameSize = UserRecordView::kNameSize;
  static constexpr int kMaxName = UserRecordView::kMaxName;

  // Rights bits.
  static constexpr std::uint8_t kWriteOneliners = UserRecordView::kWriteOneliners;
  static constexpr std::uint8_t kDeleteOneliners = UserRecordView::kDeleteOneliners;
  static constexpr std::uint8_t kReplaceOneliners = UserRecordView::kReplaceOneliners;
  static constexpr std::uint8_t kViewBulletins = UserRecordView::kViewBulletins;
  static constexpr std::uint8_t kDownloadBulletins = UserRecordView::kDownloadBulletins;
  static constexpr std::uint8_t kSendInterBbs = UserRecordView::kSendInterBbs;
  static constexpr std::uint8_t kNewUserRights =
      kWriteOneliners | kViewBulletins | kDownloadBulletins | kSendInterBbs;

  UserFile(const char* fileName, std::int16_t mode);

  // Fresh zero-filled header and record buffers; false when memory runs out.
  bool Initialise() override;

  bool ReadHeader();
  // ReadHeader, for a copy read before that another node may have outdated: a header that
  // cannot be read in full leaves the copy as it was.
  bool RereadHeader();
  // The revision 2 header with the UserCount of the header copy.
  bool WriteHeader();
  // A record whose CRC-32 does not check, or that cannot be read, leaves m_pUser all zero and
  // fails.
  bool ReadUser(std::int32_t lUser);
  // Stores a fresh Crc in m_pUser and writes the record.
  bool WriteUser(std::int32_t lUser);
  // Stores a fresh Crc in m_pUser and gives the record's bytes as WriteUser would write them,
  // for a step that writes the record together with a change of another file.
  std::vector<std::uint8_t> SealUser();
  // Where record lUser starts in the file.
  static std::int64_t RecordOffset(std::int32_t lUser) {
    return kHeaderSize + static_cast<std::int64_t>(kRecordSize) * lUser;
  }
  // Writes m_pUser after the last whole record of the file, counts it in the header copy, writes
  // the header. That is index UserCount while the header's count is right; a count that differs
  // from the records there is repaired in the same header write and told to the sink.
  bool AppendUser();
  void SetCountRepairSink(CountRepairSink sink) { m_CountRepairSink = std::move(sink); }
  // For a writer of a whole new file: appends m_pUser at index UserCount and counts it in the
  // header copy, but the record may stay in the stream's buffer and the header on disk is not
  // rewritten. Such a writer appends every record this way, then writes the header once
  // (WriteHeader flushes all, and counts as the writer's write in CurrentVersion).
  bool AppendUserBuffered();
  // The stream's buffer for such a writer (SetBufferSize before Open): fewer and larger writes,
  // which the page cache takes at less cost.
  static constexpr std::size_t kWholeFileBufferSize = 256 * 1024;
  // AppendUserBuffered of a record that holds only these fields (every other byte zero), built
  // in place in the stream's buffer; m_pUser stays as it was.
  bool AppendUserBuffered(std::string_view name, std::string_view handle, std::uint8_t rights,
                          std::uint16_t messages);
  // AppendUserBuffered of what a compaction keeps of record (kRecordSize bytes, for example in
  // a block of ScanRecords): its name, handle, rights and messages, every other field zero.
  // Built in place in the stream's buffer; m_pUser stays as it was.
  bool AppendKeptUserBuffered(const std::uint8_t* record);
  std::int16_t GetRevision() const;
  std::int32_t GetUserCount() const;

  // The current record (m_pUser): its fields, read and set in place.
  UserRecord Current();
  UserRecordView Current() const;

  // Whole records as they stand in the file, looked at in place: count records of kRecordSize
  // bytes from index first. Nothing is checked; IsValidRecord tells whether a CRC-32 checks.
  struct RecordBlock {
    const std::uint8_t* bytes = nullptr;
    std::int32_t first = 0;
    std::int32_t count = 0;
    const std::uint8_t* Record(std::int32_t i) const {
      return bytes + static_cast<std::size_t>(i) * kRecordSize;
    }
  };
  // Sees one block of a scan; false ends the scan.
  using BlockVisitor = std::function<bool(const RecordBlock& block)>;

  // Reads the open file's records from index first up to UserCount - 1 of the header copy, in
  // file order, in blocks of a few hundred records straight from the file, and hands each block
  // to visit. Ends early at the end of the file or when visit returns false. The index after the
  // last record handed over (first when none was).
  std::int32_t ScanRecords(std::int32_t first, const BlockVisitor& visit);
  // True when the record's CRC-32 checks: ReadUser would take it as it stands.
  bool IsValidRecord(const std::uint8_t* record) const;
  // The most records a block of ScanRecords holds.
  static constexpr std::int32_t kMaxBlockRecords = 575;
  // IsValidRecord of each record of a block, into valid (block.count entries): checked in one
  // tight pass, the records' checks overlap in the processor, where a check between other work
  // waits for its own result.
  void CheckRecords(const RecordBlock& block, bool* valid) const;
  // AppendKeptUserBuffered of each record r of block for which keep[r], in order, built in the
  // stream's buffer together; index[r] gets the index at which each was appended (the others are
  // not touched). The number appended: fewer than wanted when one could not be.
  std::int32_t AppendKeptUsersBuffered(const RecordBlock& block, const bool* keep,
                                       std::int32_t* index);

  // The index of the first record whose Name equals name with the ASCII letters' case ignored
  // (every other byte exact); -1 when none does or the file is not open. Reads the file from the
  // first record to the last through one buffered stream. Afterwards m_pUser holds the record
  // found.
  std::int32_t FindUser(const char* name);
  // Under the data-store lock: rereads the header (another node may have added users), finds
  // name, else appends a new user (handle, or name when handle is null; the default rights;
  // messages). The index, or -1 when the file cannot be opened for update or the append fails.
  // Leaves the file closed and the record in m_pUser.
  std::int32_t FindOrAddUser(const char* name, const char* handle, std::uint16_t messages);
  // The same, with a search that goes on to the last record and hands every block it reads to
  // alsoSee (what alsoSee returns is not looked at), so that a caller who needs every record
  // reads the file once with the search. The blocks cover the records from 0 up to the count of
  // the reread header, or to the end of the file; an added user comes after them.
  std::int32_t FindOrAddUser(const char* name, const char* handle, std::uint16_t messages,
                             const BlockVisitor& alsoSee);
  // What FindOrAddUser does for a name it did not find, under the data-store lock: appends a new
  // user at index UserCount of the header copy. The index, or -1 when the file cannot be opened
  // for update or the append fails. Leaves the file closed and the record in m_pUser.
  std::int32_t AddUser(const char* name, const char* handle, std::uint16_t messages);

  // What tells whether the file may have changed: the writes through every UserFile of this
  // process and the file's identity, size and times on disk. Two equal versions mean no write by
  // this process in between and, as closely as the file system's clock tells, none by another.
  struct Version {
    std::uint64_t writes = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;
    bool operator==(const Version&) const = default;
  };
  Version CurrentVersion() const;

  // The record buffer, for tests; null before Initialise.
  const std::uint8_t* Record() const { return m_pUser.get(); }

 private:
  std::uint8_t* User() const;
  bool SeekRecord(std::int32_t lUser);
  std::int32_t SearchUser(const char* name, const BlockVisitor* alsoSee);
  std::int32_t FindOrAdd(const char* name, const char* handle, std::uint16_t messages,
                         const BlockVisitor* alsoSee);
  // Seek, fresh Crc, write; no lock, no flush.
  bool PutUser(std::int32_t lUser);
  // Where the record at index UserCount is built: in the stream's buffer, or in m_pUser where
  // it cannot be built there. Null when no record can be appended. AppendBuilt then takes it.
  // For more records at once: room for all of them in the stream's buffer, or null.
  std::uint8_t* AppendSpace(std::int32_t records = 1);
  bool AppendBuilt(std::uint8_t* record);

  Crc32Table m_Crc32Table;
  std::unique_ptr<std::uint8_t[]> m_pUser;
  CountRepairSink m_CountRepairSink;
};
