#include "tests/support/data_file_bytes.h"

namespace testkit {

namespace {

void PutDate(Bytes& bytes, std::size_t at, Date date) {
  PutLe(bytes, at, static_cast<std::uint32_t>(date.year), 2);
  bytes[at + 2] = static_cast<char>(date.day);
  bytes[at + 3] = static_cast<char>(date.month);
}

void PutTime(Bytes& bytes, std::size_t at, Time time) {
  bytes[at] = static_cast<char>(time.minute);
  bytes[at + 1] = static_cast<char>(time.hour);
  bytes[at + 2] = static_cast<char>(time.hundredths);
  bytes[at + 3] = static_cast<char>(time.second);
}

Date GetDate(const Bytes& bytes, std::size_t at) {
  return {static_cast<int>(GetLe(bytes, at, 2)), static_cast<int>(GetLe(bytes, at + 2, 1)),
          static_cast<int>(GetLe(bytes, at + 3, 1))};
}

Time GetTime(const Bytes& bytes, std::size_t at) {
  return {static_cast<int>(GetLe(bytes, at + 1, 1)), static_cast<int>(GetLe(bytes, at, 1)),
          static_cast<int>(GetLe(bytes, at + 3, 1)), static_cast<int>(GetLe(bytes, at + 2, 1))};
}

// A text field of size bytes: the text cut to size, zeros after it. A text as long as the field
// leaves it without its terminating zero, as a damaged file would.
void PutText(Bytes& bytes, std::size_t at, const std::string& text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    bytes[at + i] = i < text.size() ? text[i] : '\0';
  }
}

std::string TextAt(const Bytes& bytes, std::size_t at, std::size_t size) {
  const Bytes field = bytes.substr(at, size);
  return field.substr(0, field.find('\0'));
}

}  // namespace

void PutLe(Bytes& bytes, std::size_t offset, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::uint32_t GetLe(const Bytes& bytes, std::size_t offset, int size) {
  if (offset + size > bytes.size()) {
    return 0;
  }
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

std::int32_t GetLeSigned(const Bytes& bytes, std::size_t offset, int size) {
  const std::uint32_t value = GetLe(bytes, offset, size);
  if (size == 1) {
    return static_cast<std::int8_t>(value);
  }
  if (size == 2) {
    return static_cast<std::int16_t>(value);
  }
  return static_cast<std::int32_t>(value);
}

std::uint32_t Crc32Of(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
  }
  return ~crc;
}

Bytes RevisionHeader(const std::string& title, int revision) {
  Bytes header(83, '\0');
  const std::string text = "\n" + std::string(19, ' ') + "\xFE\xFE\xFE" + title + "\xFE\xFE\xFE\n";
  header.replace(0, text.size(), text);
  header[80] = '\x1A';
  PutLe(header, 81, static_cast<std::uint32_t>(revision), 2);
  return header;
}

std::string DataFileTitle(int revision) {
  return " Quillboard Data File - Revision " + std::to_string(revision) + " ";
}

std::string UserFileTitle(int revision) {
  return " QUILLBOARD User File - Revision " + std::to_string(revision) + " ";
}

DataFile::DataFile() : m_Bytes(kSize, '\0') {
  m_Bytes.replace(0, 83, RevisionHeader(DataFileTitle(2), 2));
  CreatedDate({1996, 1, 1});
  ResetDate(0, {1996, 1, 1});
}

DataFile& DataFile::CreatedDate(Date date) {
  PutDate(m_Bytes, 83, date);
  return *this;
}

DataFile& DataFile::TodayDate(Date date) {
  PutDate(m_Bytes, 87, date);
  return *this;
}

DataFile& DataFile::ResetDate(int row, Date date) {
  PutDate(m_Bytes, 91 + 4 * static_cast<std::size_t>(row), date);
  return *this;
}

DataFile& DataFile::UsesToday(std::int32_t uses) {
  PutLe(m_Bytes, 1115, static_cast<std::uint32_t>(uses), 4);
  return *this;
}

DataFile& DataFile::TodayMessages(std::int32_t count) {
  PutLe(m_Bytes, 1119, static_cast<std::uint32_t>(count), 4);
  return *this;
}

DataFile& DataFile::ResetMessages(int row, std::int32_t count) {
  PutLe(m_Bytes, 1123 + 4 * row, static_cast<std::uint32_t>(count), 4);
  return *this;
}

DataFile& DataFile::TotalMessages(int row, std::int32_t count) {
  PutLe(m_Bytes, 2147 + 4 * row, static_cast<std::uint32_t>(count), 4);
  return *this;
}

DataFile& DataFile::TotalPackets(int row, std::int32_t count) {
  PutLe(m_Bytes, 3171 + 4 * row, static_cast<std::uint32_t>(count), 4);
  return *this;
}

DataFile& DataFile::Slot(int slot, const std::string& text, int colour, std::int32_t writer,
                         int bbs, Date date, Time time) {
  const std::size_t at = SlotOffset(slot);
  PutText(m_Bytes, at, text, 77);
  PutLe(m_Bytes, at + 77, static_cast<std::uint32_t>(colour), 2);
  PutLe(m_Bytes, at + 79, static_cast<std::uint32_t>(writer), 4);
  PutLe(m_Bytes, at + 83, static_cast<std::uint32_t>(bbs), 2);
  PutDate(m_Bytes, at + 85, date);
  PutTime(m_Bytes, at + 89, time);
  return *this;
}

Date DataFile::TodayDate() const {
  return GetDate(m_Bytes, 87);
}

std::string DataFile::Text(int slot) const {
  return TextAt(m_Bytes, SlotOffset(slot), 77);
}

Date DataFile::SlotDate(int slot) const {
  return GetDate(m_Bytes, SlotOffset(slot) + 85);
}

Time DataFile::SlotTime(int slot) const {
  return GetTime(m_Bytes, SlotOffset(slot) + 89);
}

Bytes UserRecord(const User& user) {
  Bytes record(kUserRecordSize, '\0');
  PutText(record, 0, user.name, 41);
  PutText(record, 41, user.handle, 41);
  record[82] = static_cast<char>(user.rights);
  PutLe(record, 92, user.messages, 2);
  PutDate(record, 94, user.lastOnDate);
  PutTime(record, 98, user.lastOnTime);
  PutDate(record, 102, user.lastWriteDate);
  PutTime(record, 106, user.lastWriteTime);
  PutLe(record, 110, Crc32Of(std::string_view(record).substr(0, 110)), 4);
  return record;
}

Bytes UserFileHeader(std::int32_t count, int revision) {
  Bytes header = RevisionHeader(UserFileTitle(revision), revision) + Bytes(4, '\0');
  PutLe(header, 83, static_cast<std::uint32_t>(count), 4);
  return header;
}

Bytes UserFile(const std::vector<User>& users, int revision) {
  Bytes file = UserFileHeader(static_cast<std::int32_t>(users.size()), revision);
  for (const User& user : users) {
    file += UserRecord(user);
  }
  return file;
}

std::int32_t UserCount(const Bytes& userFile) {
  return GetLeSigned(userFile, 83, 4);
}

StoredUser ReadUser(const Bytes& userFile, int index) {
  StoredUser user;
  const std::size_t at = UserRecordAt(index);
  if (at + kUserRecordSize > userFile.size()) {
    return user;
  }
  const Bytes record = userFile.substr(at, kUserRecordSize);
  user.name = TextAt(record, 0, 41);
  user.handle = TextAt(record, 41, 41);
  user.rights = static_cast<std::uint8_t>(record[82]);
  user.messages = static_cast<std::uint16_t>(GetLe(record, 92, 2));
  user.lastOnDate = GetDate(record, 94);
  user.lastOnTime = GetTime(record, 98);
  user.lastWriteDate = GetDate(record, 102);
  user.lastWriteTime = GetTime(record, 106);
  user.crcOk = Crc32Of(record) == kCrc32Residue;
  return user;
}

Bytes EchoStateFile(std::uint32_t lastRead, std::uint32_t areaKey,
                    const std::vector<std::pair<int, std::string>>& sources,
                    const std::vector<std::uint64_t>& msgidHashes) {
  Bytes header = "QuilEcho" + Bytes(20, '\0');
  PutLe(header, 8, 1, 2);
  PutLe(header, 10, static_cast<std::uint32_t>(sources.size()), 2);
  PutLe(header, 12, static_cast<std::uint32_t>(msgidHashes.size()), 2);
  PutLe(header, 16, lastRead, 4);
  PutLe(header, 20, areaKey, 4);
  Bytes file = header + Bytes(4, '\0');
  PutLe(file, 28, Crc32Of(header), 4);
  for (const auto& [bbs, name] : sources) {
    Bytes record(48, '\0');
    PutLe(record, 0, static_cast<std::uint32_t>(bbs), 2);
    record.replace(2, name.size(), name);
    PutLe(record, 44, Crc32Of(std::string_view(record).substr(0, 44)), 4);
    file += record;
  }
  for (const std::uint64_t hash : msgidHashes) {
    Bytes record(12, '\0');
    PutLe(record, 0, static_cast<std::uint32_t>(hash), 4);
    PutLe(record, 4, static_cast<std::uint32_t>(hash >> 32), 4);
    PutLe(record, 8, Crc32Of(std::string_view(record).substr(0, 8)), 4);
    file += record;
  }
  return file;
}

}  // namespace testkit
