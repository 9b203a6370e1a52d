#include "datastore/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/file_names.h"

namespace {

constexpr int kPermissions = 0666;  // narrowed by the umask

bool StatName(const std::string& name, struct stat* st) {
  return ::stat(name.c_str(), st) == 0;
}

}  // namespace

RecordFile::RecordFile(const char* fileName, std::int16_t mode) {
  RecordFile::SetFileName(fileName);
  RecordFile::SetMode(mode);
}

RecordFile::~RecordFile() {
  RecordFile::Close();
}

bool RecordFile::Initialise() {
  return true;
}

bool RecordFile::Open(std::int16_t mode) {
  if (mode >= 0)
    SetMode(mode);
  if (m_Stream.IsOpen()) {
    // Already open: it stays on its file and the call counts as success.
    m_Open = true;
    return true;
  }
  m_CloseFailed = false;
  m_Stream.ClearState();

  const bool read = m_Mode & ModeRead;
  const bool append = m_Mode & ModeAppend;
  const bool write = (m_Mode & ModeWrite) || append;
  const bool atEnd = m_Mode & ModeAtEnd;
  const bool noCreate = m_Mode & ModeNoCreate;
  const bool noReplace = m_Mode & ModeNoReplace;
  m_Open = false;
  if (!read && !write)
    return false;

  const std::string name = ResolveFileName(m_FileName);
  int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  bool emptying = false;
  if (write) {
    emptying = (!read && !atEnd && !append) || (m_Mode & ModeTruncate);
    if (noCreate && noReplace)
      return false;
    if (noReplace)
      flags |= O_CREAT | O_EXCL;
    else if (!noCreate)
      flags |= O_CREAT;
    if (append)
      flags |= O_APPEND;
    if (emptying && !read && !append && m_ReplaceOnWrite && !m_Staged) {
      struct stat st;
      bool exists = StatName(name, &st);
      if ((noCreate && !exists) || (noReplace && exists))
        return false;
      m_Open = OpenReplacement(name);
      return m_Open;
    }
    if (emptying)
      flags |= O_TRUNC;
  }
  m_Open = m_Stream.Open(name, flags, kPermissions, append, atEnd);
  return m_Open;
}

bool RecordFile::OpenReplacement(const std::string& named) {
  // A linked data file is replaced where it really is; the link stays.
  const std::string target = RealFileName(named);
  struct stat targetStat;
  bool targetExists = StatName(target, &targetStat);
  if (targetExists && !S_ISREG(targetStat.st_mode))
    return false;
  // The pid keeps nodes apart; the lock around every data-file write keeps one process at a
  // time anyway. The name never matches the updater's *.Tmp files, however letters are cased.
  std::string replacement = target + "." + std::to_string(::getpid()) + ".new";
  const int flags = O_WRONLY | O_CREAT | O_EXCL;
  if (!m_Stream.Open(replacement, flags, kPermissions, false, false)) {
    if (errno != EEXIST)
      return false;
    // Left by a process that died with the same pid.
    ::unlink(replacement.c_str());
    m_Stream.ClearState();
    if (!m_Stream.Open(replacement, flags, kPermissions, false, false))
      return false;
  }
  if (targetExists)
    ::fchmod(m_Stream.Descriptor(), targetStat.st_mode & 07777);
  m_ReplacementName = replacement;
  m_ReplacedName = target;
  return true;
}

bool RecordFile::CommitReplacement() {
  if (!m_Open)
    return false;
  if (!IsReplacing())
    return m_Stream.Flush();
  if (!(m_DurableReplace ? m_Stream.Sync() : m_Stream.Flush()))
    return false;
  if (::rename(m_ReplacementName.c_str(), m_ReplacedName.c_str()) != 0)
    return false;
  m_ReplacementName.clear();
  m_ReplacedName.clear();
  return true;
}

void RecordFile::Close() {
  if (m_Stream.IsOpen()) {
    m_CloseFailed = !m_Stream.Close();
    if (IsReplacing())
      ::unlink(m_ReplacementName.c_str());
  }
  m_ReplacementName.clear();
  m_ReplacedName.clear();
  m_Stream.ClearState();
  m_Open = false;
}

bool RecordFile::SetMode(std::int16_t mode) {
  if (m_Open)
    return false;
  m_Mode = mode;
  return true;
}

std::int16_t RecordFile::GetMode() const {
  return m_Mode;
}

void RecordFile::SetFileName(const char* fileName) {
  m_FileName.clear();
  if (fileName)
    m_FileName.assign(fileName, strnlen(fileName, kMaxFileName));
}

void RecordFile::GetFileName(char* buffer) const {
  if (!buffer)
    return;
  std::memcpy(buffer, m_FileName.c_str(), m_FileName.size() + 1);
}

bool RecordFile::IsOpen() const {
  return m_Open;
}

std::int64_t RecordFile::Size() {
  struct stat st;
  if (!m_Open || !m_Stream.Flush() || ::fstat(m_Stream.Descriptor(), &st) != 0)
    return -1;
  return st.st_size;
}

bool RecordFile::Exists() const {
  struct stat st;
  return StatName(ResolveFileName(m_FileName), &st) && S_ISREG(st.st_mode);
}

bool RecordFile::Seek(std::int32_t position) {
  if (position < 0)
    return false;
  const bool reading = m_Mode & ModeRead;
  const bool writing = m_Mode & (ModeWrite | ModeAppend);
  if (!reading && !writing)
    return false;
  if (!m_Open || !m_Stream.Seek(position) || m_Stream.IsBad())
    return false;
  return m_Stream.Tell() == position;
}

bool RecordFile::Write(const void* bytes, std::int16_t count) {
  if (!m_Open || !(m_Mode & (ModeWrite | ModeAppend)) || count < 0)
    return false;
  if (count == 0)
    return true;
  if (!bytes)
    return false;
  return m_Stream.Write(bytes, static_cast<std::size_t>(count)) == static_cast<std::size_t>(count);
}

bool RecordFile::WriteString(const char* text) {
  if (!text)
    return Write(nullptr, 0);
  std::size_t length = std::strlen(text);
  if (length > 0x7FFF)
    return false;
  return Write(text, static_cast<std::int16_t>(length));
}

bool RecordFile::WriteLine(const char* text) {
  if (text && *text && !WriteString(text))
    return false;
  return WriteString("\n\r");
}

bool RecordFile::Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0 || length >= static_cast<int>(sizeof buffer))
    return false;
  return WriteString(buffer);
}

bool RecordFile::PutChar(char c) {
  return Write(&c, 1);
}

bool RecordFile::PutChars(char c, std::int16_t count) {
  bool ok = true;
  for (std::int16_t i = 0; i < count; ++i) {
    if (!PutChar(c))
      ok = false;
  }
  return ok;
}

bool RecordFile::Read(void* buffer, std::int16_t count) {
  if (!m_Open || !(m_Mode & ModeRead) || count < 0)
    return false;
  if (count == 0)
    return true;
  if (!buffer)
    return false;
  return m_Stream.Read(buffer, static_cast<std::size_t>(count)) == static_cast<std::size_t>(count);
}

std::size_t RecordFile::ReadBlock(void* buffer, std::size_t count) {
  if (!m_Open || !(m_Mode & ModeRead) || !buffer)
    return 0;
  return m_Stream.Read(buffer, count);
}

bool RecordFile::IsEof() const {
  return m_Stream.IsEof();
}

bool RecordFile::Flush() {
  return m_Open && m_Stream.Flush();
}
