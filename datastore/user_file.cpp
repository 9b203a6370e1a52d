#include "datastore/user_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "base/file_names.h"
#include "datastore/assertion.h"
#include "datastore/data_store_lock.h"
#include "datastore/little_endian.h"
#include "datastore/name_words.h"
#include "datastore/revision_header.h"

namespace {

constexpr const char* kSource = "USER2";

constexpr int kUserCount = 83;

constexpr int kName = UserRecordView::kName;
constexpr int kHandle = UserRecordView::kHandle;
constexpr int kRights = UserRecordView::kRights;
constexpr int kMessages = UserRecordView::kMessages;
constexpr int kLastOnDate = UserRecordView::kLastOnDate;
constexpr int kCrc = UserRecordView::kCrc;
constexpr std::uint8_t kRightsMask = UserRecordView::kRightsMask;

static_assert(kUserCount + 4 == UserFile::kHeaderSize);
static_assert(kCrc + 4 == UserFile::kRecordSize);

static_assert(std::endian::native == std::endian::little, "names are compared as words");
static_assert(UserFile::kMaxName == 40, "NameFieldLength takes 40 characters");

// Writes begun through any UserFile of the process, for Version.
std::atomic<std::uint64_t> g_Writes{0};

std::uint64_t LoadWord(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The Crc of a record whose stamps are zero, so that the last bytes before the Crc are: the
// bytes from kCrcHead on are taken as zeros in one step.
constexpr int kCrcHead = 96;
static_assert(kCrcHead >= kLastOnDate && kCrcHead % 16 == 0 && kCrcHead <= kCrc);
const Crc32Table kStampsTable;
const Crc32WithZeros StampsZeroCrc(kStampsTable, kCrc - kCrcHead);

// A name folded once, compared with stored names eight bytes at a time.
class FoldedName {
 public:
  explicit FoldedName(const char* name, std::size_t length) : m_Length(length) {
    std::uint8_t padded[kWords * 8] = {};
    std::memcpy(padded, name, std::min(length, sizeof padded));
    for (std::size_t w = 0; w < kWords; ++w)
      m_Words[w] = FoldWord(LoadWord(padded + 8 * w));
  }

  // stored: a Name field of a record (readable for 40 bytes); length at most 40.
  bool Matches(const std::uint8_t* stored) const {
    std::size_t w = 0;
    for (; 8 * (w + 1) <= m_Length; ++w) {
      if (FoldWord(LoadWord(stored + 8 * w)) != m_Words[w])
        return false;
    }
    const std::size_t rest = m_Length - 8 * w;
    if (rest == 0)
      return true;
    const std::uint64_t mask = (std::uint64_t{1} << (8 * rest)) - 1;  // little-endian bytes
    return ((FoldWord(LoadWord(stored + 8 * w)) ^ m_Words[w]) & mask) == 0;
  }

 private:
  static constexpr std::size_t kWords = 5;  // 40 bytes
  std::size_t m_Length;
  std::uint64_t m_Words[kWords];
};

}  // namespace

#define USER_ASSERT_CONTENTS() QUILL_ASSERT(m_pContents != nullptr, "m_pContents != NULL", kSource)
#define USER_ASSERT_USER() QUILL_ASSERT(m_pUser != nullptr, "m_pUser != NULL", kSource)
#define USER_ASSERT_INDEX() QUILL_ASSERT(lUser >= 0, "lUser >= 0", kSource)

UserFile::UserFile(const char* fileName, std::int16_t mode) : ContentsFile(fileName, mode) {}

bool UserFile::Initialise() {
  if (!ContentsFile::Initialise())
    return false;
  m_pUser.reset();
  m_pContents = NewZeroBuffer(kHeaderSize);
  m_pUser = NewZeroBuffer(kRecordSize);
  return m_pContents != nullptr && m_pUser != nullptr;
}

bool UserFile::ReadHeader() {
  USER_ASSERT_CONTENTS();
  if (!Seek(0))
    return false;
  return Read(m_pContents.get(), kHeaderSize);
}

bool UserFile::RereadHeader() {
  USER_ASSERT_CONTENTS();
  std::uint8_t saved[kHeaderSize];
  std::memcpy(saved, m_pContents.get(), kHeaderSize);
  if (ReadHeader())
    return true;
  std::memcpy(m_pContents.get(), saved, kHeaderSize);
  return false;
}

bool UserFile::WriteHeader() {
  USER_ASSERT_CONTENTS();
  DataStoreLock lock(FileName());
  ++g_Writes;
  if (!Seek(0))
    return false;
  FormatRevisionHeader(m_pContents.get(), kUserFileTitle, kCurrentRevision);
  return Write(m_pContents.get(), kHeaderSize) && Flush();
}

bool UserFile::SeekRecord(std::int32_t lUser) {
  // Indexes whose offset does not fit the 32-bit positions of the file layer cannot exist.
  const std::int64_t offset = RecordOffset(lUser);
  if (offset > std::numeric_limits<std::int32_t>::max())
    return false;
  return Seek(static_cast<std::int32_t>(offset));
}

bool UserFile::ReadUser(std::int32_t lUser) {
  USER_ASSERT_USER();
  USER_ASSERT_INDEX();
  if (SeekRecord(lUser) && Read(m_pUser.get(), kRecordSize) && IsValidRecord(m_pUser.get())) {
    return true;
  }
  std::memset(m_pUser.get(), 0, kRecordSize);
  return false;
}

bool UserFile::PutUser(std::int32_t lUser) {
  ++g_Writes;
  if (!SeekRecord(lUser))
    return false;
  PutUint32(m_pUser.get() + kCrc, Crc32(m_Crc32Table, m_pUser.get(), kCrc));
  return Write(m_pUser.get(), kRecordSize);
}

std::vector<std::uint8_t> UserFile::SealUser() {
  USER_ASSERT_USER();
  PutUint32(m_pUser.get() + kCrc, Crc32(m_Crc32Table, m_pUser.get(), kCrc));
  return std::vector<std::uint8_t>(m_pUser.get(), m_pUser.get() + kRecordSize);
}

bool UserFile::WriteUser(std::int32_t lUser) {
  USER_ASSERT_USER();
  USER_ASSERT_INDEX();
  DataStoreLock lock(FileName());
  return PutUser(lUser) && Flush();
}

bool UserFile::AppendUser() {
  USER_ASSERT_CONTENTS();
  if (!IsOpen())
    return false;
  DataStoreLock lock(FileName());
  std::int32_t count = GetUserCount();
  // The records on disk place the append, not the count: a count below them would write over a
  // user, one above them would leave a hole of records that fail their CRC.
  const std::int64_t size = Size();
  if (size < 0)
    return false;
  const std::int64_t present = size <= kHeaderSize ? 0 : (size - kHeaderSize) / kRecordSize;
  if (present >= std::numeric_limits<std::int32_t>::max())
    return false;
  const CountRepair repair{count, present};
  count = static_cast<std::int32_t>(present);
  // The record goes to disk before the header that counts it, so a reader never counts a
  // record that is not there.
  if (!WriteUser(count))
    return false;
  PutInt32(m_pContents.get() + kUserCount, count + 1);
  if (!WriteHeader())
    return false;
  if (repair.counted != repair.present && m_CountRepairSink)
    m_CountRepairSink(repair);
  return true;
}

bool UserFile::AppendUserBuffered() {
  std::uint8_t* record = AppendSpace();
  if (!record)
    return false;
  PutUint32(m_pUser.get() + kCrc, Crc32(m_Crc32Table, m_pUser.get(), kCrc));
  if (record != m_pUser.get())
    std::memcpy(record, m_pUser.get(), kRecordSize);
  return AppendBuilt(record);
}

bool UserFile::AppendUserBuffered(std::string_view name, std::string_view handle,
                                  std::uint8_t rights, std::uint16_t messages) {
  std::uint8_t* record = AppendSpace();
  if (!record)
    return false;
  std::memset(record, 0, kRecordSize);
  UserRecord::PutText(record + kName, name);
  UserRecord::PutText(record + kHandle, handle);
  record[kRights] = rights & kRightsMask;
  PutUint16(record + kMessages, messages);
  PutUint32(record + kCrc, StampsZeroCrc(record, kCrcHead));
  return AppendBuilt(record);
}

namespace {

// What a compaction keeps of record old, built at kept: the old record up to the messages, then
// what is not kept cleared: the text behind each terminator (and a 41st character), the
// reserved bytes, the rights' other bits, the stamps; a fresh Crc.
void BuildKept(const std::uint8_t* old, std::uint8_t* kept) {
  std::memcpy(kept, old, kLastOnDate);
  for (int field : {kName, kHandle}) {
    const std::size_t length = NameFieldLength(old + field);
    std::memset(kept + field + length, 0, UserFile::kNameSize - length);
  }
  kept[kRights] &= kRightsMask;
  std::memset(kept + kRights + 1, 0, kMessages - kRights - 1);
  std::memset(kept + kLastOnDate, 0, UserFile::kRecordSize - kLastOnDate);
  PutUint32(kept + kCrc, StampsZeroCrc(kept, kCrcHead));
}

}  // namespace

bool UserFile::AppendKeptUserBuffered(const std::uint8_t* old) {
  std::uint8_t* kept = AppendSpace();
  if (!kept)
    return false;
  BuildKept(old, kept);
  return AppendBuilt(kept);
}

std::int32_t UserFile::AppendKeptUsersBuffered(const RecordBlock& block, const bool* keep,
                                               std::int32_t* index) {
  std::int32_t wanted = 0;
  for (std::int32_t r = 0; r < block.count; ++r)
    wanted += keep[r] ? 1 : 0;
  std::int32_t appended = 0;
  std::uint8_t* space = wanted > 1 ? AppendSpace(wanted) : nullptr;
  if (!space) {
    // One at a time where they cannot all be built in the buffer at once.
    for (std::int32_t r = 0; r < block.count; ++r) {
      if (!keep[r])
        continue;
      index[r] = GetUserCount();
      if (!AppendKeptUserBuffered(block.Record(r)))
        return appended;
      ++appended;
    }
    return appended;
  }
  const std::int32_t count = GetUserCount();
  for (std::int32_t r = 0; r < block.count; ++r) {
    if (!keep[r])
      continue;
    BuildKept(block.Record(r), space + static_cast<std::size_t>(appended) * kRecordSize);
    index[r] = count + appended;
    ++appended;
  }
  Wrote(static_cast<std::size_t>(appended) * kRecordSize);
  PutInt32(m_pContents.get() + kUserCount, count + appended);
  return appended;
}

std::uint8_t* UserFile::AppendSpace(std::int32_t records) {
  USER_ASSERT_CONTENTS();
  USER_ASSERT_USER();
  if (!IsOpen() || records <= 0)
    return nullptr;
  const std::int32_t count = GetUserCount();
  if (count < 0 || count > std::numeric_limits<std::int32_t>::max() - records)
    return nullptr;
  // Appends follow each other: the stream is already where the record goes.
  if (Position() != RecordOffset(count) && !SeekRecord(count))
    return nullptr;
  if (char* space = WriteSpace(static_cast<std::size_t>(records) * kRecordSize))
    return reinterpret_cast<std::uint8_t*>(space);
  return records == 1 ? m_pUser.get() : nullptr;
}

bool UserFile::AppendBuilt(std::uint8_t* record) {
  // Not counted in the writes: the header that such a writer writes last counts the file.
  if (record == m_pUser.get()) {
    if (!Write(record, kRecordSize))
      return false;
  } else {
    Wrote(kRecordSize);
  }
  PutInt32(m_pContents.get() + kUserCount, GetUserCount() + 1);
  return true;
}

std::int16_t UserFile::GetRevision() const {
  USER_ASSERT_CONTENTS();
  return GetHeaderRevision(m_pContents.get());
}

std::int32_t UserFile::GetUserCount() const {
  USER_ASSERT_CONTENTS();
  return GetInt32(m_pContents.get() + kUserCount);
}

std::uint8_t* UserFile::User() const {
  USER_ASSERT_USER();
  return m_pUser.get();
}

UserRecord UserFile::Current() {
  return UserRecord(User());
}

UserRecordView UserFile::Current() const {
  return UserRecordView(User());
}

std::int32_t UserFile::ScanRecords(std::int32_t first, const BlockVisitor& visit) {
  const std::int32_t count = GetUserCount();
  if (!IsOpen() || first < 0 || first >= count)
    return first;
  // Just over the stream's buffer, so that each block goes from the file straight into it.
  constexpr std::int32_t kBlockRecords = kMaxBlockRecords;
  static_assert(kBlockRecords * kRecordSize > FileStream::kBufferSize);
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow)
                                            std::uint8_t[kBlockRecords * kRecordSize]);
  if (!block || !SeekRecord(first))
    return first;
  std::int32_t next = first;
  while (next < count) {
    const std::int32_t wanted = std::min(kBlockRecords, count - next);
    const std::size_t got = ReadBlock(block.get(), static_cast<std::size_t>(wanted) * kRecordSize);
    const std::int32_t whole = static_cast<std::int32_t>(got / kRecordSize);
    if (whole > 0) {
      const bool more = visit(RecordBlock{block.get(), next, whole});
      next += whole;
      if (!more)
        break;
    }
    if (whole < wanted)
      break;
  }
  return next;
}

bool UserFile::IsValidRecord(const std::uint8_t* record) const {
  return Crc32(m_Crc32Table, record, kRecordSize) == kCrc32Residue;
}

void UserFile::CheckRecords(const RecordBlock& block, bool* valid) const {
  if (block.count <= 0)
    return;
  std::uint32_t crcs[kMaxBlockRecords];
  const auto count = static_cast<std::size_t>(std::min(block.count, kMaxBlockRecords));
  Crc32OfEach(m_Crc32Table, block.bytes, kRecordSize, count, crcs);
  for (std::size_t r = 0; r < count; ++r)
    valid[r] = crcs[r] == kCrc32Residue;
  // A block is never longer than ScanRecords makes it; one that is is checked a record at a time.
  for (std::int32_t r = kMaxBlockRecords; r < block.count; ++r)
    valid[r] = IsValidRecord(block.Record(r));
}

std::int32_t UserFile::FindUser(const char* name) {
  return SearchUser(name, nullptr);
}

std::int32_t UserFile::SearchUser(const char* name, const BlockVisitor* alsoSee) {
  if (!IsOpen() || !name)
    return -1;
  USER_ASSERT_CONTENTS();
  USER_ASSERT_USER();
  // The rule is ReadUser(i) and a comparison of its Name for every i. The records are looked at
  // in place in the scan's blocks. A record whose bytes do not carry the name cannot match
  // whether its CRC checks or not (a damaged record reads as zeros, whose empty name matches only
  // an empty name), so only candidates are checked, and at the end the last record, which
  // ReadUser would have left in the buffer.
  const std::size_t length = std::strlen(name);
  const std::int32_t count = GetUserCount();
  if (count <= 0)
    return -1;
  const bool canMatch = length <= static_cast<std::size_t>(kMaxName);
  const FoldedName folded(name, length);
  std::int32_t found = -1;
  const std::int32_t end = ScanRecords(0, [&](const RecordBlock& block) {
    for (std::int32_t r = 0; r < block.count && found < 0; ++r) {
      const std::uint8_t* record = block.Record(r);
      const char* stored = reinterpret_cast<const char*>(record + kName);
      // Equal names: the stored one ends where name ends (or fills the field) and the letters
      // agree; name holds no zero byte, so neither does the stored one before that.
      const bool nameMatches =
          canMatch && (length == static_cast<std::size_t>(kMaxName) || stored[length] == 0) &&
          folded.Matches(record + kName);
      if (!nameMatches && length != 0)
        continue;
      if (IsValidRecord(record)) {
        if (nameMatches) {
          std::memcpy(m_pUser.get(), record, kRecordSize);
          found = block.first + r;
        }
      } else if (length == 0) {
        std::memset(m_pUser.get(), 0, kRecordSize);
        found = block.first + r;
      }
    }
    if (found < 0)
      std::memcpy(m_pUser.get(), block.Record(block.count - 1), kRecordSize);
    if (alsoSee)
      (*alsoSee)(block);
    return found < 0 || alsoSee != nullptr;
  });
  if (found >= 0)
    return found;
  if (end < count) {
    // Record end cannot be read, and every record after it reads as zeros like it, so none of
    // them can match but an empty name.
    std::memset(m_pUser.get(), 0, kRecordSize);
    return length == 0 ? end : -1;
  }
  // Leave the buffer as ReadUser of the last record would.
  if (!IsValidRecord(m_pUser.get()))
    std::memset(m_pUser.get(), 0, kRecordSize);
  return -1;
}

std::int32_t UserFile::FindOrAddUser(const char* name, const char* handle, std::uint16_t messages) {
  return FindOrAdd(name, handle, messages, nullptr);
}

std::int32_t UserFile::FindOrAddUser(const char* name, const char* handle, std::uint16_t messages,
                                     const BlockVisitor& alsoSee) {
  return FindOrAdd(name, handle, messages, &alsoSee);
}

std::int32_t UserFile::FindOrAdd(const char* name, const char* handle, std::uint16_t messages,
                                 const BlockVisitor* alsoSee) {
  USER_ASSERT_CONTENTS();
  USER_ASSERT_USER();
  DataStoreLock lock(FileName());
  if (IsOpen())
    Close();
  std::int32_t index = -1;
  if (Open(kReadMode)) {
    // Another node may have added users since this copy was read.
    RereadHeader();
    index = SearchUser(name, alsoSee);
  }
  Close();
  if (index != -1)
    return index;
  return AddUser(name, handle, messages);
}

std::int32_t UserFile::AddUser(const char* name, const char* handle, std::uint16_t messages) {
  USER_ASSERT_CONTENTS();
  USER_ASSERT_USER();
  DataStoreLock lock(FileName());
  if (IsOpen())
    Close();
  if (!Open(kUpdateMode))
    return -1;
  UserRecord record = Current();
  record.Clear();
  record.SetName(name);
  record.SetHandle(handle ? handle : name);
  record.SetRights(kNewUserRights);
  record.SetMessages(messages);
  std::int32_t result = AppendUser() ? GetUserCount() - 1 : -1;
  Close();
  return result;
}

UserFile::Version UserFile::CurrentVersion() const {
  Version version;
  version.writes = g_Writes.load();
  struct stat st;
  if (stat(ResolveFileName(FileName()).c_str(), &st) == 0) {
    version.device = st.st_dev;
    version.inode = st.st_ino;
    version.size = st.st_size;
    version.modified = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    version.changed = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  }
  return version;
}
