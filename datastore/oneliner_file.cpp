#include "datastore/oneliner_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

#include "datastore/data_store_lock.h"
#include "datastore/little_endian.h"
#include "datastore/revision_header.h"

namespace {

constexpr int kCreatedDate = 83;
constexpr int kTodayDate = 87;
constexpr int kResetDate = 91;
constexpr int kUsesToday = 1115;
constexpr int kTodayMessages = 1119;
constexpr int kResetMessages = 1123;
constexpr int kTotalMessages = 2147;
constexpr int kTotalPackets = 3171;
constexpr int kRecords = 4195;

constexpr int kColour = 77;
constexpr int kWriter = 79;
constexpr int kBbs = 83;
constexpr int kDate = 85;
constexpr int kTime = 89;

static_assert(kResetDate + 4 * OnelinerFile::kRows == kUsesToday);
static_assert(kResetMessages + 4 * OnelinerFile::kRows == kTotalMessages);
static_assert(kTotalPackets + 4 * OnelinerFile::kRows == kRecords);
static_assert(kRecords + OnelinerFile::kSlots * OnelinerFile::kRecordSize ==
              OnelinerFile::kImageSize);
static_assert(kTime + 4 == OnelinerFile::kRecordSize);

void PutDate(std::uint8_t* field, const DosDate* date) {
  if (date)
    date->Encode(field);
  else
    std::memset(field, 0, DosDate::kSize);
}

}  // namespace

OnelinerFile::OnelinerFile(const char* fileName, std::int16_t mode) : ContentsFile(fileName, mode) {
  SetReplaceOnWrite(true);
}

bool OnelinerFile::Initialise() {
  if (!ContentsFile::Initialise())
    return false;
  m_pContents = NewZeroBuffer(kImageSize);
  return m_pContents != nullptr;
}

bool OnelinerFile::ReadContents() {
  if (!m_pContents)
    return false;
  if (!Seek(0))
    return false;
  return Read(m_pContents.get(), kImageSize);
}

void OnelinerFile::StampImage() {
  if (GetCreatedDate().IsUnset()) {
    DosDate today = CurrentDosDate();
    SetCreatedDate(&today);
  }
  if (GetResetDate(0).IsUnset()) {
    DosDate today = CurrentDosDate();
    SetResetDate(0, &today);
  }
  FormatRevisionHeader(m_pContents.get(), kDataFileTitle, kCurrentRevision);
}

bool OnelinerFile::WriteContents() {
  if (!m_pContents)
    return false;
  DataStoreLock lock(FileName());
  StampImage();
  if (!Write(m_pContents.get(), kImageSize))
    return false;
  return CommitReplacement();
}

bool OnelinerFile::WriteImageTo(const std::string& fileName, const std::string& modeOf) {
  if (!m_pContents)
    return false;
  StampImage();
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  // The file takes the place of modeOf, so the sysop's permissions stay with the wall.
  struct stat st;
  if (!modeOf.empty() && ::stat(modeOf.c_str(), &st) == 0)
    ::fchmod(fd, st.st_mode & 07777);
  const std::uint8_t* bytes = m_pContents.get();
  std::size_t left = kImageSize;
  while (left > 0) {
    const ssize_t n = ::write(fd, bytes, left);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}

std::int16_t OnelinerFile::GetRevision() const {
  return m_pContents ? GetHeaderRevision(m_pContents.get()) : 0;
}

std::uint8_t* OnelinerFile::Row(int offset, int row) const {
  if (!m_pContents || row < 0 || row >= kRows)
    return nullptr;
  return m_pContents.get() + offset + 4 * row;
}

std::uint8_t* OnelinerFile::Slot(int slot) const {
  if (!m_pContents || slot < 0 || slot >= kSlots)
    return nullptr;
  return m_pContents.get() + kRecords + kRecordSize * slot;
}

DosDate OnelinerFile::GetCreatedDate() const {
  return m_pContents ? DosDate::Decode(m_pContents.get() + kCreatedDate) : DosDate{};
}

void OnelinerFile::SetCreatedDate(const DosDate* date) {
  if (m_pContents)
    PutDate(m_pContents.get() + kCreatedDate, date);
}

DosDate OnelinerFile::GetTodayDate() const {
  return m_pContents ? DosDate::Decode(m_pContents.get() + kTodayDate) : DosDate{};
}

void OnelinerFile::SetTodayDate(const DosDate* date) {
  if (m_pContents)
    PutDate(m_pContents.get() + kTodayDate, date);
}

DosDate OnelinerFile::GetResetDate(int row) const {
  const std::uint8_t* field = Row(kResetDate, row);
  return field ? DosDate::Decode(field) : DosDate{};
}

void OnelinerFile::SetResetDate(int row, const DosDate* date) {
  if (std::uint8_t* field = Row(kResetDate, row))
    PutDate(field, date);
}

#define QUILL_ROW_COUNTER(Name, offset)                       \
  std::int32_t OnelinerFile::Get##Name(int row) const {       \
    const std::uint8_t* field = Row(offset, row);             \
    return field ? GetInt32(field) : 0;                       \
  }                                                           \
  void OnelinerFile::Set##Name(int row, std::int32_t value) { \
    if (std::uint8_t* field = Row(offset, row))               \
      PutInt32(field, value);                                 \
  }                                                           \
  void OnelinerFile::Increment##Name(int row) {               \
    if (std::uint8_t* field = Row(offset, row))               \
      PutUint32(field, GetUint32(field) + 1);                 \
  }

QUILL_ROW_COUNTER(ResetMessages, kResetMessages)
QUILL_ROW_COUNTER(TotalMessages, kTotalMessages)
QUILL_ROW_COUNTER(TotalPackets, kTotalPackets)
#undef QUILL_ROW_COUNTER

// Counters wrap in 32 bits like the stored field rather than overflowing.
std::int32_t OnelinerFile::GetTodayMessages() const {
  return m_pContents ? GetInt32(m_pContents.get() + kTodayMessages) : 0;
}

void OnelinerFile::SetTodayMessages(std::int32_t value) {
  if (m_pContents)
    PutInt32(m_pContents.get() + kTodayMessages, value);
}

void OnelinerFile::IncrementTodayMessages() {
  if (m_pContents)
    PutUint32(m_pContents.get() + kTodayMessages,
              GetUint32(m_pContents.get() + kTodayMessages) + 1);
}

std::int32_t OnelinerFile::GetUsesToday() const {
  return m_pContents ? GetInt32(m_pContents.get() + kUsesToday) : 0;
}

void OnelinerFile::SetUsesToday(std::int32_t value) {
  if (m_pContents)
    PutInt32(m_pContents.get() + kUsesToday, value);
}

void OnelinerFile::IncrementUsesToday() {
  if (m_pContents)
    PutUint32(m_pContents.get() + kUsesToday, GetUint32(m_pContents.get() + kUsesToday) + 1);
}

void OnelinerFile::GetText(int slot, char* buffer) const {
  if (!buffer)
    return;
  std::string text = GetText(slot);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

std::string OnelinerFile::GetText(int slot) const {
  const std::uint8_t* record = Slot(slot);
  if (!record)
    return std::string();
  const char* text = reinterpret_cast<const char*>(record);
  return std::string(text, strnlen(text, kMaxText));
}

void OnelinerFile::SetText(int slot, const char* text) {
  std::uint8_t* record = Slot(slot);
  if (!record)
    return;
  std::size_t length = text ? strnlen(text, kMaxText) : 0;
  if (length > 0)
    std::memcpy(record, text, length);
  record[length] = 0;
}

std::int16_t OnelinerFile::GetColour(int slot) const {
  const std::uint8_t* record = Slot(slot);
  return record ? GetInt16(record + kColour) : -1;
}

void OnelinerFile::SetColour(int slot, std::int16_t colour) {
  if (std::uint8_t* record = Slot(slot))
    PutInt16(record + kColour, colour);
}

std::int32_t OnelinerFile::GetWriter(int slot) const {
  const std::uint8_t* record = Slot(slot);
  return record ? GetInt32(record + kWriter) : -1;
}

void OnelinerFile::SetWriter(int slot, std::int32_t writer) {
  if (std::uint8_t* record = Slot(slot))
    PutInt32(record + kWriter, writer);
}

std::int16_t OnelinerFile::GetBbs(int slot) const {
  const std::uint8_t* record = Slot(slot);
  return record ? GetInt16(record + kBbs) : -1;
}

void OnelinerFile::SetBbs(int slot, std::int16_t bbs) {
  if (std::uint8_t* record = Slot(slot))
    PutInt16(record + kBbs, bbs);
}

DosDate OnelinerFile::GetDate(int slot) const {
  const std::uint8_t* record = Slot(slot);
  return record ? DosDate::Decode(record + kDate) : DosDate{};
}

void OnelinerFile::SetDate(int slot, const DosDate& date) {
  if (std::uint8_t* record = Slot(slot))
    date.Encode(record + kDate);
}

DosTime OnelinerFile::GetTime(int slot) const {
  const std::uint8_t* record = Slot(slot);
  return record ? DosTime::Decode(record + kTime) : DosTime{};
}

void OnelinerFile::SetTime(int slot, const DosTime& time) {
  if (std::uint8_t* record = Slot(slot))
    time.Encode(record + kTime);
}

void OnelinerFile::CopyOneliner(int destination, int source) {
  SetText(destination, GetText(source).c_str());
  SetColour(destination, GetColour(source));
  SetWriter(destination, GetWriter(source));
  SetBbs(destination, GetBbs(source));
  SetDate(destination, GetDate(source));
  SetTime(destination, GetTime(source));
}

bool OnelinerFile::ReloadImage() {
  // A file that cannot be read leaves the image in memory as it is.
  if (IsOpen())
    Close();
  if (Open(kReadMode))
    ReadContents();
  Close();
  return m_pContents != nullptr;
}

bool OnelinerFile::WriteImageFile() {
  if (!Open(kWriteMode))
    return false;
  if (!WriteContents()) {
    Close();
    return false;
  }
  Close();
  return true;
}

bool OnelinerFile::AddOneliner(const char* text, std::int16_t colour, std::int32_t writer,
                               std::int16_t bbs, const DosDate& date, const DosTime& time,
                               bool interbbs) {
  DataStoreLock lock(FileName());
  if (!ReloadImage())
    return false;
  PlaceOneliner(text, colour, writer, bbs, date, time, interbbs);
  return WriteImageFile();
}

void OnelinerFile::PlaceOneliner(const char* text, std::int16_t colour, std::int32_t writer,
                                 std::int16_t bbs, const DosDate& date, const DosTime& time,
                                 bool interbbs) {
  if (!m_pContents)
    return;
  int slot;
  std::int32_t count = GetTotalMessages(0);
  const int held = SlotsHeld();
  if (count < 0 || (count < kSlots ? count : kSlots) != held) {
    SetTotalMessages(0, held);
    if (m_CountRepairSink)
      m_CountRepairSink(CountRepair{count, held});
    count = held;
  }
  if (count < kSlots) {
    slot = count;
  } else {
    for (int i = 1; i < kSlots; ++i)
      CopyOneliner(i - 1, i);
    slot = kSlots - 1;
  }
  SetText(slot, text);
  SetColour(slot, colour);
  SetWriter(slot, writer);
  SetBbs(slot, bbs);
  SetDate(slot, date);
  SetTime(slot, time);
  IncrementTodayMessages();
  IncrementTotalMessages(0);
  if (interbbs) {
    // A BBS number outside the rows is stored but counted only in row 0.
    IncrementResetMessages(bbs);
    IncrementTotalMessages(bbs);
    IncrementTotalPackets(bbs);
    IncrementTotalPackets(0);
  } else {
    IncrementResetMessages(0);
  }
}

bool OnelinerFile::ReplaceByText(const char* oldText, const char* newText, std::int16_t colour,
                                 std::int32_t writer, std::int16_t bbs, const DosDate* date) {
  DataStoreLock lock(FileName());
  if (!ReloadImage() || !oldText)
    return false;
  const int target = FindText(oldText);
  if (target < 0)
    return false;
  SetText(target, newText);
  if (colour != -1)
    SetColour(target, colour);
  if (writer != -1)
    SetWriter(target, writer);
  if (bbs != -1)
    SetBbs(target, bbs);
  if (date)
    SetDate(target, *date);
  return WriteImageFile();
}

int OnelinerFile::FindText(const char* text) const {
  if (!m_pContents || !text)
    return -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (GetText(slot) == text)
      return slot;
  }
  return -1;
}

bool OnelinerFile::DeleteByText(const char* oldText) {
  return ReplaceByText(oldText, kDeletedText, -1, -1, -1, nullptr);
}

bool OnelinerFile::IsDeletedText(const char* text) {
  return text && std::strcmp(text, kDeletedText) == 0;
}

int OnelinerFile::SlotsHeld() const {
  if (!m_pContents)
    return 0;
  int held = kSlots;
  while (held > 0 && Slot(held - 1)[0] == 0)
    --held;
  return held;
}

bool OnelinerFile::IsDeleted(int slot) const {
  if (!Slot(slot))
    return false;
  return GetText(slot) == kDeletedText;
}
