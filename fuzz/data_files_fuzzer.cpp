// QuilData.Dbf and QuilUser.Dbf of any content, as the door reads them, finds and adds its
// caller, and writes them back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "datastore/oneliner_file.h"
#include "datastore/user_file.h"
#include "datastore/user_index_check.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* kData = "QuilData.Dbf";
constexpr const char* kUsers = "QuilUser.Dbf";

std::uintmax_t FileLength(const char* name) {
  std::error_code error;
  const auto length = std::filesystem::file_size(name, error);
  return error ? 0 : length;
}

// The wall: every slot reads within its bounds; written back, the image keeps its length, its
// revision and every byte but the header text and the dates a write fills in; a new oneliner
// lands on it and can be deleted again.
void CheckWall(const std::string& text) {
  OnelinerFile data(kData, OnelinerFile::kReadMode);
  FUZZ_CHECK(data.Initialise());
  if (!data.Open(OnelinerFile::kReadMode))
    return;
  const bool read = data.ReadContents();
  data.Close();
  auto buffer = std::make_unique<char[]>(OnelinerFile::kTextSize);
  for (int slot = 0; slot < OnelinerFile::kSlots; ++slot) {
    FUZZ_CHECK(data.GetText(slot).size() <= OnelinerFile::kMaxText);
    data.GetText(slot, buffer.get());
    FUZZ_CHECK(std::strlen(buffer.get()) <= OnelinerFile::kMaxText);
  }
  if (!read || data.GetRevision() != 2)
    return;

  const std::string before = ReadWholeFile(kData);
  const bool createdUnset = data.GetCreatedDate().IsUnset();
  const bool resetUnset = data.GetResetDate(0).IsUnset();
  FUZZ_CHECK(data.Open(OnelinerFile::kWriteMode));
  FUZZ_CHECK(data.WriteContents());
  data.Close();
  const std::string after = ReadWholeFile(kData);
  FUZZ_CHECK(after.size() == OnelinerFile::kImageSize);
  FUZZ_CHECK(after.compare(81, 2, before, 81, 2) == 0);  // the revision
  FUZZ_CHECK(createdUnset || after.compare(83, 4, before, 83, 4) == 0);
  FUZZ_CHECK(after.compare(87, 4, before, 87, 4) == 0);
  FUZZ_CHECK(resetUnset || after.compare(91, 4, before, 91, 4) == 0);
  FUZZ_CHECK(after.compare(95, std::string::npos, before, 95, OnelinerFile::kImageSize - 95) == 0);

  const std::string stored = text.substr(0, OnelinerFile::kMaxText);
  FUZZ_CHECK(data.AddOneliner(stored.c_str(), 7, 0, 0, DosDate{1995, 8, 9}, DosTime{}, false));
  OnelinerFile check(kData, OnelinerFile::kReadMode);
  FUZZ_CHECK(check.Initialise() && check.Open(OnelinerFile::kReadMode) && check.ReadContents());
  check.Close();
  FUZZ_CHECK(FileLength(kData) == OnelinerFile::kImageSize && check.GetRevision() == 2);
  bool found = false;
  for (int slot = 0; slot < OnelinerFile::kSlots; ++slot)
    found = found || check.GetText(slot) == stored;
  FUZZ_CHECK(found);
  FUZZ_CHECK(data.DeleteByText(stored.c_str()));
}

// FindUser as its rule says: ReadUser of every record in turn, the first whose Name matches.
// Past the end of the file every record reads as zeros, so the search can stop there.
std::int32_t FindUserByTheRule(UserFile& users, const std::string& name, std::uintmax_t length) {
  const std::int64_t fit =
      length < UserFile::kHeaderSize ? 0 : (length - UserFile::kHeaderSize) / UserFile::kRecordSize;
  const std::int64_t last = std::min<std::int64_t>(users.GetUserCount(), fit + 1);
  for (std::int64_t i = 0; i < last; ++i) {
    users.ReadUser(static_cast<std::int32_t>(i));
    if (FoldedAscii(users.Current().Name()) == FoldedAscii(name))
      return static_cast<std::int32_t>(i);
  }
  return -1;
}

// inFileAt: a record known to carry the name, or -1.
void CheckUsers(const std::string& name, std::int32_t remembered, std::int32_t inFileAt) {
  UserFile users(kUsers, UserFile::kReadMode);
  FUZZ_CHECK(users.Initialise());
  if (!users.Open(UserFile::kReadMode))
    return;
  const bool header = users.ReadHeader();
  const std::int32_t count = users.GetUserCount();
  if (!header || users.GetRevision() != 2 || count < 0) {
    users.Close();
    return;
  }
  const std::uintmax_t length = FileLength(kUsers);
  const std::int32_t found = users.FindUser(name.c_str());
  std::uint8_t foundRecord[UserFile::kRecordSize];
  std::memcpy(foundRecord, users.Record(), sizeof foundRecord);
  UserFile reference(kUsers, UserFile::kReadMode);
  FUZZ_CHECK(reference.Initialise() && reference.Open(UserFile::kReadMode) &&
             reference.ReadHeader());
  FUZZ_CHECK(found == FindUserByTheRule(reference, name, length));
  FUZZ_CHECK(std::memcmp(foundRecord, reference.Record(), sizeof foundRecord) == 0);
  if (inFileAt >= 0 && inFileAt < count)
    FUZZ_CHECK(found >= 0 && found <= inFileAt);
  reference.Close();
  users.Close();

  // A record read and written back leaves the file as it was.
  if (found >= 0 && length < (1u << 20)) {
    const std::string before = ReadWholeFile(kUsers);
    FUZZ_CHECK(users.Open(UserFile::kReadWriteMode));
    if (users.ReadUser(found)) {
      FUZZ_CHECK(users.WriteUser(found));
      users.Close();
      FUZZ_CHECK(ReadWholeFile(kUsers) == before);
    }
    users.Close();
  }

  // Callers always have a name (a drop file without one is refused).
  if (name.empty())
    return;
  // An index remembered from before is taken only while its record still carries the name.
  const std::int32_t located = LocateUserRecord(users, remembered, name.c_str());
  if (located >= 0)
    FUZZ_CHECK(FoldedAscii(users.Current().Name()) == FoldedAscii(name));
  FUZZ_CHECK(located < 0 || located == remembered || located == found);
  FUZZ_CHECK(found < 0 || located >= 0);
  users.Close();

  const std::int32_t index = users.FindOrAddUser(name.c_str(), nullptr, 3);
  if (index < 0)
    return;
  FUZZ_CHECK(found < 0 || index == found);
  UserFile after(kUsers, UserFile::kReadMode);
  FUZZ_CHECK(after.Initialise() && after.Open(UserFile::kReadMode) && after.ReadHeader());
  FUZZ_CHECK(after.GetRevision() == 2 && after.GetUserCount() > index);
  FUZZ_CHECK(after.ReadUser(index));
  FUZZ_CHECK(FoldedAscii(after.Current().Name()) == FoldedAscii(name));
  after.Close();
}

// The name of a record of the file with the case of some letters changed: a caller who is in
// the file, as the BBS may spell the name on another call. Empty when the record does not read.
std::string RecordNameInOtherCase(std::int32_t record, std::uint8_t letters) {
  UserFile users(kUsers, UserFile::kReadMode);
  std::string name;
  if (users.Initialise() && users.Open(UserFile::kReadMode) && users.ReadUser(record))
    name = users.Current().Name();
  users.Close();
  for (std::size_t i = 0; i < name.size(); ++i) {
    char& c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter && (letters >> (i % 8)) & 1)
      c = static_cast<char>(c ^ 0x20);
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::string_view given = input.Part();
  given = given.substr(0, std::min<std::size_t>(given.find('\0'), UserFile::kMaxName));
  const std::int32_t remembered = input.Byte() - 8;
  // Bit 7 takes the name of record (bits 0-6) instead, its case changed by the next byte.
  const std::uint8_t pick = input.Byte();
  const std::uint8_t letters = input.Byte();
  const std::string_view dataFile = input.Part();
  const std::string_view userFile = input.Rest();

  EnterEmptyScratchFolder();
  WriteWholeFile(kData, dataFile);
  WriteWholeFile(kUsers, userFile);
  std::string name(given);
  std::int32_t inFileAt = -1;
  if (pick & 0x80) {
    name = RecordNameInOtherCase(pick & 0x7F, letters);
    inFileAt = name.empty() ? -1 : pick & 0x7F;
  }
  CheckWall(name);
  CheckUsers(name, remembered, inFileAt);
  return 0;
}
