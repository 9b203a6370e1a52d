#include "datastore/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

FileStream::~FileStream() {
  Close();
}

bool FileStream::Open(const std::string& path, int flags, int permissions, bool appendWrites,
                      bool atEnd) {
  if (m_Fd >= 0)
    return false;
  // A FIFO in place of a file must not hold the program: the open does not wait for the other
  // side, and what is a folder, FIFO or socket is refused like a file that cannot be opened.
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    m_Bad = true;
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    ::close(fd);
    m_Bad = true;
    return false;
  }
  if (S_ISCHR(st.st_mode))
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // a device is used as it was
  if (!m_pBuffer || m_BufferSize != m_NextBufferSize) {
    m_pBuffer.reset(new (std::nothrow) std::uint8_t[m_NextBufferSize]);
    m_BufferSize = m_pBuffer ? m_NextBufferSize : 0;
    if (!m_pBuffer) {
      ::close(fd);
      m_Bad = true;
      return false;
    }
  }
  m_Fd = fd;
  m_Append = appendWrites;
  m_Eof = false;
  m_Bad = false;
  m_Direction = Direction::kIdle;
  m_BufStart = 0;
  m_BufLen = 0;
  m_Unstarted = 0;
  m_Pos = atEnd ? static_cast<std::int64_t>(st.st_size) : 0;
  return true;
}

bool FileStream::Close() {
  if (m_Fd < 0)
    return true;
  bool ok = Flush();
  if (m_WriteBehind && m_Unstarted > 0)
    StartWriteback();
  if (::close(m_Fd) != 0 && errno != EINTR)
    ok = false;
  m_Fd = -1;
  m_Direction = Direction::kIdle;
  m_BufLen = 0;
  return ok;
}

void FileStream::DropReadBuffer() {
  if (m_Direction == Direction::kReading) {
    m_Direction = Direction::kIdle;
    m_BufLen = 0;
  }
}

bool FileStream::WriteThrough(const std::uint8_t* bytes, std::size_t count, std::size_t* written) {
  *written = 0;
  while (*written < count) {
    ssize_t n = m_Append ? ::write(m_Fd, bytes + *written, count - *written)
                         : ::pwrite(m_Fd, bytes + *written, count - *written,
                                    static_cast<off_t>(m_Pos + *written));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      m_Bad = true;
      break;
    }
    *written += static_cast<std::size_t>(n);
  }
  if (m_WriteBehind) {
    m_Unstarted += *written;
    if (m_Unstarted >= kWriteBehindBytes)
      StartWriteback();
  }
  if (m_Append) {
    off_t end = ::lseek(m_Fd, 0, SEEK_CUR);
    if (end >= 0)
      m_Pos = end;
  } else {
    m_Pos += static_cast<std::int64_t>(*written);
  }
  return *written == count;
}

void FileStream::StartWriteback() {
  // Only a hint: the sync that follows is what counts, so a failure here changes nothing.
  ::sync_file_range(m_Fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  m_Unstarted = 0;
}

bool FileStream::Flush() {
  if (m_Fd < 0)
    return false;
  if (m_Direction != Direction::kWriting)
    return !m_Bad;
  std::size_t pending = m_BufLen;
  m_Direction = Direction::kIdle;
  m_BufLen = 0;
  m_Pos = m_BufStart;
  std::size_t written;
  return WriteThrough(m_pBuffer.get(), pending, &written);
}

bool FileStream::Sync() {
  if (!Flush())
    return false;
  return ::fdatasync(m_Fd) == 0;
}

bool FileStream::Seek(std::int64_t position) {
  if (m_Fd < 0 || position < 0)
    return false;
  m_Eof = false;
  if (position == m_Pos)
    return true;
  if (m_Direction == Direction::kReading && position >= m_BufStart &&
      position <= m_BufStart + static_cast<std::int64_t>(m_BufLen)) {
    m_Pos = position;
    return true;
  }
  if (!Flush())
    return false;
  m_Direction = Direction::kIdle;
  m_BufLen = 0;
  m_Pos = position;
  return true;
}

std::size_t FileStream::Read(void* buffer, std::size_t count) {
  if (m_Fd < 0)
    return 0;
  if (m_Direction == Direction::kWriting && !Flush())
    return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  if (count >= m_BufferSize) {
    // A read of a buffer's worth or more goes straight to the caller's memory; what the buffer
    // held is read again with it.
    DropReadBuffer();
    while (done < count) {
      ssize_t n = ::pread(m_Fd, out + done, count - done, static_cast<off_t>(m_Pos));
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        m_Bad = true;
      if (n == 0)
        m_Eof = true;
      if (n <= 0)
        break;
      done += static_cast<std::size_t>(n);
      m_Pos += n;
    }
    return done;
  }
  while (done < count) {
    if (m_Direction == Direction::kReading) {
      std::int64_t offset = m_Pos - m_BufStart;
      std::size_t available = m_BufLen - static_cast<std::size_t>(offset);
      if (available > 0) {
        std::size_t take = std::min(available, count - done);
        std::memcpy(out + done, m_pBuffer.get() + offset, take);
        done += take;
        m_Pos += static_cast<std::int64_t>(take);
        continue;
      }
    }
    // Refill the buffer at the current position.
    m_Direction = Direction::kReading;
    m_BufStart = m_Pos;
    m_BufLen = 0;
    ssize_t n;
    do {
      n = ::pread(m_Fd, m_pBuffer.get(), m_BufferSize, static_cast<off_t>(m_Pos));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      m_Bad = true;
      break;
    }
    if (n == 0) {
      m_Eof = true;
      break;
    }
    m_BufLen = static_cast<std::size_t>(n);
  }
  return done;
}

bool FileStream::WriteWholePages() {
  const std::int64_t end = m_BufStart + static_cast<std::int64_t>(m_BufLen);
  const std::int64_t boundary = end & ~static_cast<std::int64_t>(kPageSize - 1);
  if (boundary <= m_BufStart)
    return true;
  const std::size_t whole = static_cast<std::size_t>(boundary - m_BufStart);
  m_Pos = m_BufStart;
  std::size_t written;
  if (!WriteThrough(m_pBuffer.get(), whole, &written)) {
    m_Direction = Direction::kIdle;
    m_BufLen = 0;
    return false;
  }
  m_BufLen -= whole;
  std::memmove(m_pBuffer.get(), m_pBuffer.get() + whole, m_BufLen);
  m_BufStart = boundary;
  m_Pos = boundary + static_cast<std::int64_t>(m_BufLen);
  return true;
}

bool FileStream::MakeRoom(std::size_t count) {
  if (count <= m_BufferSize - m_BufLen)
    return true;
  if (!WriteWholePages())
    return false;
  return count <= m_BufferSize - m_BufLen || Flush();
}

std::uint8_t* FileStream::WriteSpaceSlowly(std::size_t count) {
  if (m_Fd < 0 || m_Bad || m_Append || count > m_BufferSize)
    return nullptr;
  DropReadBuffer();
  if (m_Direction == Direction::kWriting && !MakeRoom(count))
    return nullptr;
  if (m_Direction != Direction::kWriting) {
    m_Direction = Direction::kWriting;
    m_BufStart = m_Pos;
    m_BufLen = 0;
  }
  return m_pBuffer.get() + m_BufLen;
}

std::size_t FileStream::WriteSlowly(const void* bytes, std::size_t count) {
  if (m_Fd < 0 || m_Bad)
    return 0;
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  DropReadBuffer();
  if (m_Append || count >= m_BufferSize) {
    if (!Flush())
      return 0;
    std::size_t written;
    WriteThrough(in, count, &written);
    return written;
  }
  if (m_Direction == Direction::kWriting && !MakeRoom(count))
    return 0;
  if (m_Direction != Direction::kWriting) {
    m_Direction = Direction::kWriting;
    m_BufStart = m_Pos;
    m_BufLen = 0;
  }
  std::memcpy(m_pBuffer.get() + m_BufLen, in, count);
  m_BufLen += count;
  m_Pos += static_cast<std::int64_t>(count);
  return count;
}
