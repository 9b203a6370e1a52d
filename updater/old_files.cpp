#include "updater/old_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/file_names.h"
#include "datastore/little_endian.h"
#include "datastore/name_words.h"
#include "datastore/revision_header.h"

namespace {

constexpr int kCreatedDate = 83;
constexpr int kTodayDate = 87;
constexpr int kUsesToday = 91;
constexpr int kTodayMessages = 95;
constexpr int kTotalMessages = 99;
constexpr int kRecords = 103;
constexpr int kRecordSize = 51;
constexpr int kWriter = 47;
static_assert(kRecords + OnelinerFileRev1::kSlots * kRecordSize == OnelinerFileRev1::kImageSize);

constexpr int kUserCount = 83;
constexpr int kUserMessages = 41;

}  // namespace

OnelinerFileRev1::OnelinerFileRev1(const char* fileName, std::int16_t mode)
    : ContentsFile(fileName, mode) {}

bool OnelinerFileRev1::Initialise() {
  if (!ContentsFile::Initialise())
    return false;
  m_pContents = NewZeroBuffer(kImageSize);
  return m_pContents != nullptr;
}

bool OnelinerFileRev1::ReadContents() {
  return m_pContents && Seek(0) && Read(m_pContents.get(), kImageSize);
}

std::int16_t OnelinerFileRev1::GetRevision() const {
  return m_pContents ? GetHeaderRevision(m_pContents.get()) : 0;
}

DosDate OnelinerFileRev1::GetCreatedDate() const {
  return m_pContents ? DosDate::Decode(m_pContents.get() + kCreatedDate) : DosDate{};
}

DosDate OnelinerFileRev1::GetTodayDate() const {
  return m_pContents ? DosDate::Decode(m_pContents.get() + kTodayDate) : DosDate{};
}

std::int32_t OnelinerFileRev1::GetUsesToday() const {
  return m_pContents ? GetInt32(m_pContents.get() + kUsesToday) : 0;
}

std::int32_t OnelinerFileRev1::GetTodayMessages() const {
  return m_pContents ? GetInt32(m_pContents.get() + kTodayMessages) : 0;
}

std::int32_t OnelinerFileRev1::GetTotalMessages() const {
  return m_pContents ? GetInt32(m_pContents.get() + kTotalMessages) : 0;
}

std::string OnelinerFileRev1::GetText(int slot) const {
  if (!m_pContents || slot < 0 || slot >= kSlots)
    return std::string();
  const char* text =
      reinterpret_cast<const char*>(m_pContents.get() + kRecords + kRecordSize * slot);
  return std::string(text, strnlen(text, kMaxText));
}

std::int32_t OnelinerFileRev1::GetWriter(int slot) const {
  if (!m_pContents || slot < 0 || slot >= kSlots)
    return -2;
  return GetInt32(m_pContents.get() + kRecords + kRecordSize * slot + kWriter);
}

UserFileRev1::UserFileRev1(const char* fileName, std::int16_t mode)
    : ContentsFile(fileName, mode) {}

bool UserFileRev1::Initialise() {
  if (!ContentsFile::Initialise())
    return false;
  m_pContents = NewZeroBuffer(kHeaderSize);
  m_pUser = NewZeroBuffer(kRecordSize);
  return m_pContents != nullptr && m_pUser != nullptr;
}

bool UserFileRev1::ReadHeader() {
  return m_pContents && Seek(0) && Read(m_pContents.get(), kHeaderSize);
}

bool UserFileRev1::ReadUser(std::int32_t index) {
  if (!m_pUser || index < 0)
    return false;
  std::int64_t offset = kHeaderSize + static_cast<std::int64_t>(kRecordSize) * index;
  if (offset > std::numeric_limits<std::int32_t>::max())
    return false;
  std::uint8_t record[kRecordSize];
  if (!Seek(static_cast<std::int32_t>(offset)) || !Read(record, kRecordSize))
    return false;
  std::memcpy(m_pUser.get(), record, kRecordSize);
  return true;
}

std::int32_t UserFileRev1::ReadUsers(std::int32_t first, std::int32_t count,
                                     std::uint8_t* records) {
  if (!m_pUser || first < 0 || count <= 0)
    return 0;
  // Records whose offset does not fit the file layer's 32-bit positions cannot be read.
  constexpr std::int64_t kLastReadable =
      (std::numeric_limits<std::int32_t>::max() - kHeaderSize) / kRecordSize;
  const std::int64_t readable = std::min<std::int64_t>(count, kLastReadable + 1 - first);
  if (readable <= 0)
    return 0;
  if (!Seek(static_cast<std::int32_t>(kHeaderSize + std::int64_t{kRecordSize} * first)))
    return 0;
  const std::size_t got = ReadBlock(records, static_cast<std::size_t>(readable) * kRecordSize);
  const auto whole = static_cast<std::int32_t>(got / kRecordSize);
  if (whole > 0)
    std::memcpy(m_pUser.get(), records + static_cast<std::size_t>(whole - 1) * kRecordSize,
                kRecordSize);
  return whole;
}

std::string_view UserFileRev1::NameOf(const std::uint8_t* record) {
  static_assert(kMaxName == 40, "NameFieldLength takes 40 characters");
  return std::string_view(reinterpret_cast<const char*>(record), NameFieldLength(record));
}

std::int16_t UserFileRev1::MessagesOf(const std::uint8_t* record) {
  return GetInt16(record + kUserMessages);
}

std::int16_t UserFileRev1::GetRevision() const {
  return m_pContents ? GetHeaderRevision(m_pContents.get()) : 0;
}

std::int32_t UserFileRev1::GetUserCount() const {
  return m_pContents ? GetInt32(m_pContents.get() + kUserCount) : 0;
}

std::string UserFileRev1::GetName() const {
  return std::string(NameView());
}

std::string_view UserFileRev1::NameView() const {
  if (!m_pUser)
    return std::string_view();
  const char* name = reinterpret_cast<const char*>(m_pUser.get());
  return std::string_view(name, strnlen(name, kMaxName));
}

std::int16_t UserFileRev1::GetMessages() const {
  return m_pUser ? GetInt16(m_pUser.get() + kUserMessages) : 0;
}

std::size_t OldRecordsThatFit(const UserFileRev1& users, std::int32_t count) {
  std::error_code error;
  const auto size = std::filesystem::file_size(ResolveFileName(users.FileName()), error);
  if (error || count <= 0 || size < static_cast<std::uintmax_t>(UserFileRev1::kHeaderSize))
    return 0;
  const auto fit = (size - UserFileRev1::kHeaderSize) / UserFileRev1::kRecordSize;
  return static_cast<std::size_t>(
      std::min<std::uintmax_t>(fit, static_cast<std::uintmax_t>(count)));
}
