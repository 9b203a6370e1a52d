#pragma once
// UserRecord: the fields of one record of QuilUser.Dbf, read and set in place on its 114 bytes
// (the layout is in user_file.h). The bytes are the caller's: UserFile's record buffer, or a
// record of a block that ScanRecords read straight from the file. Nothing here touches a file
// or checks the Crc: UserFile checks it on reading and stores a fresh one on writing.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "datastore/dos_date_time.h"
#include "datastore/little_endian.h"
#include "datastore/name_words.h"

// The fields of a record, read only.
class UserRecordView {
 public:
  static constexpr int kSize = 114;
  static constexpr int kNameSize = 41;  // 40 characters and the terminator
  static constexpr int kMaxName = 40;
  // Where the fields start.
  static constexpr int kName = 0;
  static constexpr int kHandle = 41;
  static constexpr int kRights = 82;
  static constexpr int kMessages = 92;
  static constexpr int kLastOnDate = 94;
  static constexpr int kLastOnTime = 98;
  static constexpr int kLastWriteDate = 102;
  static constexpr int kLastWriteTime = 106;
  static constexpr int kCrc = 110;
  static_assert(kCrc + 4 == kSize);

  // Rights bits; bits 6 and 7 are never stored.
  static constexpr std::uint8_t kWriteOneliners = 0x01;
  static constexpr std::uint8_t kDeleteOneliners = 0x02;
  static constexpr std::uint8_t kReplaceOneliners = 0x04;
  static constexpr std::uint8_t kViewBulletins = 0x08;
  static constexpr std::uint8_t kDownloadBulletins = 0x10;
  static constexpr std::uint8_t kSendInterBbs = 0x20;
  static constexpr std::uint8_t kRightsMask = 0x3F;

  explicit UserRecordView(const std::uint8_t* bytes) : m_pBytes(bytes) {}

  // The Name and the Handle up to the terminator, at most 40 characters, without a copy; valid
  // while the bytes are.
  std::string_view Name() const { return Text(kName); }
  std::string_view Handle() const { return Text(kHandle); }
  // The same into buffer (kNameSize bytes), zero-terminated; a null buffer gets nothing.
  void CopyName(char* buffer) const { CopyText(kName, buffer); }
  void CopyHandle(char* buffer) const { CopyText(kHandle, buffer); }

  std::uint8_t Rights() const { return m_pBytes[kRights]; }
  bool HasRight(std::uint8_t bit) const { return (m_pBytes[kRights] & bit) != 0; }
  bool WriteOneliners() const { return HasRight(kWriteOneliners); }
  bool DeleteOneliners() const { return HasRight(kDeleteOneliners); }
  bool ReplaceOneliners() const { return HasRight(kReplaceOneliners); }
  bool ViewBulletins() const { return HasRight(kViewBulletins); }
  bool DownloadBulletins() const { return HasRight(kDownloadBulletins); }
  bool SendInterBBS() const { return HasRight(kSendInterBbs); }

  std::uint16_t Messages() const { return GetUint16(m_pBytes + kMessages); }

  DosDate LastOnDate() const { return DosDate::Decode(m_pBytes + kLastOnDate); }
  DosTime LastOnTime() const { return DosTime::Decode(m_pBytes + kLastOnTime); }
  DosDate LastWriteDate() const { return DosDate::Decode(m_pBytes + kLastWriteDate); }
  DosTime LastWriteTime() const { return DosTime::Decode(m_pBytes + kLastWriteTime); }

  const std::uint8_t* Bytes() const { return m_pBytes; }

 private:
  std::string_view Text(int offset) const {
    return std::string_view(reinterpret_cast<const char*>(m_pBytes + offset),
                            NameFieldLength(m_pBytes + offset));
  }
  void CopyText(int offset, char* buffer) const {
    if (!buffer)
      return;
    const std::string_view text = Text(offset);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
  }

  const std::uint8_t* m_pBytes;
};

// The fields of a record, read and set.
class UserRecord : public UserRecordView {
 public:
  explicit UserRecord(std::uint8_t* bytes) : UserRecordView(bytes), m_pMutable(bytes) {}

  // All zero bytes: the start of a new record.
  void Clear() { std::memset(m_pMutable, 0, kSize); }

  // Cut at a zero byte and to 40 characters, the rest of the field zero; a null text empties it.
  void SetName(const char* name) { SetText(kName, name); }
  void SetName(std::string_view name) { SetText(kName, name); }
  void SetHandle(const char* handle) { SetText(kHandle, handle); }
  void SetHandle(std::string_view handle) { SetText(kHandle, handle); }

  void SetRights(std::uint8_t rights) { m_pMutable[kRights] = rights & kRightsMask; }
  void SetRight(std::uint8_t bit, bool allowed) {
    std::uint8_t& rights = m_pMutable[kRights];
    rights = allowed ? (rights | bit) : (rights & ~bit);
  }
  void SetWriteOneliners(bool allowed) { SetRight(kWriteOneliners, allowed); }
  void SetDeleteOneliners(bool allowed) { SetRight(kDeleteOneliners, allowed); }
  void SetReplaceOneliners(bool allowed) { SetRight(kReplaceOneliners, allowed); }
  void SetViewBulletins(bool allowed) { SetRight(kViewBulletins, allowed); }
  void SetDownloadBulletins(bool allowed) { SetRight(kDownloadBulletins, allowed); }
  void SetSendInterBBS(bool allowed) { SetRight(kSendInterBbs, allowed); }

  // 16-bit unsigned, wrapping both ways.
  void SetMessages(std::uint16_t messages) { PutUint16(m_pMutable + kMessages, messages); }
  void IncrementMessages() { SetMessages(static_cast<std::uint16_t>(Messages() + 1)); }
  void DecrementMessages() { SetMessages(static_cast<std::uint16_t>(Messages() - 1)); }

  void SetLastOnDate(const DosDate& date) { date.Encode(m_pMutable + kLastOnDate); }
  void SetLastOnTime(const DosTime& time) { time.Encode(m_pMutable + kLastOnTime); }
  void SetLastWriteDate(const DosDate& date) { date.Encode(m_pMutable + kLastWriteDate); }
  void SetLastWriteTime(const DosTime& time) { time.Encode(m_pMutable + kLastWriteTime); }

  // A text into a field already zero: up to its terminator, at most kMaxName bytes.
  static void PutText(std::uint8_t* field, std::string_view text) {
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(kMaxName));
    if (const void* zero = std::memchr(text.data(), 0, length))
      length = static_cast<std::size_t>(static_cast<const char*>(zero) - text.data());
    std::memcpy(field, text.data(), length);
  }

 private:
  void SetText(int offset, const char* text) {
    std::memset(m_pMutable + offset, 0, kNameSize);
    if (text)
      std::memcpy(m_pMutable + offset, text, strnlen(text, kMaxName));
  }
  void SetText(int offset, std::string_view text) {
    std::memset(m_pMutable + offset, 0, kNameSize);
    PutText(m_pMutable + offset, text);
  }

  std::uint8_t* m_pMutable;
};
