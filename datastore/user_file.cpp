#include "datastore/user_file.h"

#include <cstring>
#include <limits>

#include "datastore/assertion.h"
#include "datastore/data_store_lock.h"
#include "datastore/little_endian.h"
#include "datastore/revision_header.h"

namespace {

constexpr const char* kSource = "USER2";

constexpr int kUserCount = 83;

constexpr int kName = 0;
constexpr int kHandle = 41;
constexpr int kRights = 82;
constexpr int kMessages = 92;
constexpr int kLastOnDate = 94;
constexpr int kLastOnTime = 98;
constexpr int kLastWriteDate = 102;
constexpr int kLastWriteTime = 106;
constexpr int kCrc = 110;

static_assert(kUserCount + 4 == UserFile::kHeaderSize);
static_assert(kCrc + 4 == UserFile::kRecordSize);

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// stored holds at least length bytes.
bool NamesMatch(const char* stored, const char* name, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (FoldAscii(stored[i]) != FoldAscii(name[i]))
      return false;
  }
  return true;
}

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

bool UserFile::WriteHeader() {
  USER_ASSERT_CONTENTS();
  DataStoreLock lock(FileName());
  if (!Seek(0))
    return false;
  FormatRevisionHeader(m_pContents.get(), kUserFileTitle, kCurrentRevision);
  return Write(m_pContents.get(), kHeaderSize) && Flush();
}

bool UserFile::SeekRecord(std::int32_t lUser) {
  // Indexes whose offset does not fit the 32-bit positions of the file layer cannot exist.
  std::int64_t offset = kHeaderSize + static_cast<std::int64_t>(kRecordSize) * lUser;
  if (offset > std::numeric_limits<std::int32_t>::max())
    return false;
  return Seek(static_cast<std::int32_t>(offset));
}

bool UserFile::ReadUser(std::int32_t lUser) {
  USER_ASSERT_USER();
  USER_ASSERT_INDEX();
  if (SeekRecord(lUser) && Read(m_pUser.get(), kRecordSize) &&
      Crc32(m_Crc32Table, m_pUser.get(), kRecordSize) == kCrc32Residue) {
    return true;
  }
  std::memset(m_pUser.get(), 0, kRecordSize);
  return false;
}

bool UserFile::WriteUser(std::int32_t lUser) {
  USER_ASSERT_USER();
  USER_ASSERT_INDEX();
  DataStoreLock lock(FileName());
  if (!SeekRecord(lUser))
    return false;
  PutUint32(m_pUser.get() + kCrc, Crc32(m_Crc32Table, m_pUser.get(), kCrc));
  return Write(m_pUser.get(), kRecordSize) && Flush();
}

bool UserFile::AppendUser() {
  USER_ASSERT_CONTENTS();
  if (!IsOpen())
    return false;
  DataStoreLock lock(FileName());
  std::int32_t count = GetUserCount();
  if (count < 0 || count == std::numeric_limits<std::int32_t>::max())
    return false;
  // The record goes to disk before the header that counts it, so a reader never counts a
  // record that is not there.
  if (!WriteUser(count))
    return false;
  PutInt32(m_pContents.get() + kUserCount, count + 1);
  return WriteHeader();
}

std::int16_t UserFile::GetRevision() const {
  USER_ASSERT_CONTENTS();
  return GetHeaderRevision(m_pContents.get());
}

std::int32_t UserFile::GetUserCount() const {
  USER_ASSERT_CONTENTS();
  return GetInt32(m_pContents.get() + kUserCount);
}

std::uint8_t* UserFile::User(int offset) const {
  USER_ASSERT_USER();
  return m_pUser.get() + offset;
}

void UserFile::SetText(int offset, const char* text) {
  std::uint8_t* field = User(offset);
  std::memset(field, 0, kNameSize);
  if (text)
    std::memcpy(field, text, strnlen(text, kMaxName));
}

std::string UserFile::GetText(int offset) const {
  const char* field = reinterpret_cast<const char*>(User(offset));
  return std::string(field, strnlen(field, kMaxName));
}

std::string_view UserFile::NameView() const {
  const char* field = reinterpret_cast<const char*>(User(kName));
  return std::string_view(field, strnlen(field, kMaxName));
}

std::string_view UserFile::HandleView() const {
  const char* field = reinterpret_cast<const char*>(User(kHandle));
  return std::string_view(field, strnlen(field, kMaxName));
}

void UserFile::GetName(char* buffer) const {
  if (!buffer)
    return;
  std::string name = GetName();
  std::memcpy(buffer, name.c_str(), name.size() + 1);
}

std::string UserFile::GetName() const {
  return GetText(kName);
}

void UserFile::SetName(const char* name) {
  SetText(kName, name);
}

void UserFile::GetHandle(char* buffer) const {
  if (!buffer)
    return;
  std::string handle = GetHandle();
  std::memcpy(buffer, handle.c_str(), handle.size() + 1);
}

std::string UserFile::GetHandle() const {
  return GetText(kHandle);
}

void UserFile::SetHandle(const char* handle) {
  SetText(kHandle, handle);
}

std::uint8_t UserFile::GetRights() const {
  return *User(kRights);
}

void UserFile::SetRights(std::uint8_t rights) {
  *User(kRights) = rights & 0x3F;
}

bool UserFile::GetRight(std::uint8_t bit) const {
  return (*User(kRights) & bit) != 0;
}

void UserFile::SetRight(std::uint8_t bit, bool allowed) {
  std::uint8_t* rights = User(kRights);
  *rights = allowed ? (*rights | bit) : (*rights & ~bit);
}

bool UserFile::GetWriteOneliners() const {
  return GetRight(kWriteOneliners);
}
void UserFile::SetWriteOneliners(bool allowed) {
  SetRight(kWriteOneliners, allowed);
}
bool UserFile::GetDeleteOneliners() const {
  return GetRight(kDeleteOneliners);
}
void UserFile::SetDeleteOneliners(bool allowed) {
  SetRight(kDeleteOneliners, allowed);
}
bool UserFile::GetReplaceOneliners() const {
  return GetRight(kReplaceOneliners);
}
void UserFile::SetReplaceOneliners(bool allowed) {
  SetRight(kReplaceOneliners, allowed);
}
bool UserFile::GetViewBulletins() const {
  return GetRight(kViewBulletins);
}
void UserFile::SetViewBulletins(bool allowed) {
  SetRight(kViewBulletins, allowed);
}
bool UserFile::GetDownloadBulletins() const {
  return GetRight(kDownloadBulletins);
}
void UserFile::SetDownloadBulletins(bool allowed) {
  SetRight(kDownloadBulletins, allowed);
}
bool UserFile::GetSendInterBBS() const {
  return GetRight(kSendInterBbs);
}
void UserFile::SetSendInterBBS(bool allowed) {
  SetRight(kSendInterBbs, allowed);
}

std::uint16_t UserFile::GetMessages() const {
  return GetUint16(User(kMessages));
}

void UserFile::SetMessages(std::uint16_t messages) {
  PutUint16(User(kMessages), messages);
}

void UserFile::IncrementMessages() {
  SetMessages(static_cast<std::uint16_t>(GetMessages() + 1));
}

void UserFile::DecrementMessages() {
  SetMessages(static_cast<std::uint16_t>(GetMessages() - 1));
}

DosDate UserFile::GetLastOnDate() const {
  return DosDate::Decode(User(kLastOnDate));
}
void UserFile::SetLastOnDate(const DosDate& date) {
  date.Encode(User(kLastOnDate));
}
DosTime UserFile::GetLastOnTime() const {
  return DosTime::Decode(User(kLastOnTime));
}
void UserFile::SetLastOnTime(const DosTime& time) {
  time.Encode(User(kLastOnTime));
}
DosDate UserFile::GetLastWriteDate() const {
  return DosDate::Decode(User(kLastWriteDate));
}
void UserFile::SetLastWriteDate(const DosDate& date) {
  date.Encode(User(kLastWriteDate));
}
DosTime UserFile::GetLastWriteTime() const {
  return DosTime::Decode(User(kLastWriteTime));
}
void UserFile::SetLastWriteTime(const DosTime& time) {
  time.Encode(User(kLastWriteTime));
}

std::int32_t UserFile::FindUser(const char* name) {
  if (!IsOpen() || !name)
    return -1;
  USER_ASSERT_CONTENTS();
  USER_ASSERT_USER();
  // The rule is ReadUser(i) and a comparison of its Name for every i. A record whose bytes do
  // not carry the name cannot match whether its CRC checks or not (a damaged record reads as
  // zeros, whose empty name matches only an empty name), so the CRC is computed only for
  // candidates and for the record left in the buffer at the end.
  const std::size_t length = std::strlen(name);
  std::int32_t count = GetUserCount();
  bool checked = true;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!SeekRecord(i) || !Read(m_pUser.get(), kRecordSize)) {
      std::memset(m_pUser.get(), 0, kRecordSize);
      checked = true;
      if (length == 0)
        return i;
      // Every record past the end reads as zeros like this one, so none can match; stopping
      // keeps a damaged UserCount from scanning for billions of records.
      if (IsEof())
        return -1;
      continue;
    }
    const char* stored = reinterpret_cast<const char*>(m_pUser.get() + kName);
    bool nameMatches = strnlen(stored, kMaxName) == length && NamesMatch(stored, name, length);
    if (nameMatches || length == 0) {
      checked = true;
      if (Crc32(m_Crc32Table, m_pUser.get(), kRecordSize) == kCrc32Residue) {
        if (nameMatches)
          return i;
        continue;
      }
      std::memset(m_pUser.get(), 0, kRecordSize);
      if (length == 0)
        return i;
      continue;
    }
    checked = false;
  }
  // Leave the buffer as ReadUser of the last record would.
  if (!checked && Crc32(m_Crc32Table, m_pUser.get(), kRecordSize) != kCrc32Residue)
    std::memset(m_pUser.get(), 0, kRecordSize);
  return -1;
}

std::int32_t UserFile::FindOrAddUser(const char* name, const char* handle, std::uint16_t messages) {
  USER_ASSERT_CONTENTS();
  USER_ASSERT_USER();
  DataStoreLock lock(FileName());
  if (IsOpen())
    Close();
  std::int32_t index = -1;
  if (Open(kReadMode)) {
    // Another node may have added users since this copy was read. A header that cannot be read
    // in full leaves the copy as it was.
    std::uint8_t saved[kHeaderSize];
    std::memcpy(saved, m_pContents.get(), kHeaderSize);
    if (!ReadHeader())
      std::memcpy(m_pContents.get(), saved, kHeaderSize);
    index = FindUser(name);
  }
  if (index != -1) {
    Close();
    return index;
  }
  Close();
  if (!Open(kUpdateMode))
    return -1;
  std::memset(m_pUser.get(), 0, kRecordSize);
  SetName(name);
  SetHandle(handle ? handle : name);
  SetRights(kNewUserRights);
  SetMessages(messages);
  std::int32_t result = AppendUser() ? GetUserCount() - 1 : -1;
  Close();
  return result;
}
