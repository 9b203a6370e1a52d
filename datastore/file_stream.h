#pragma once
// A buffered file stream over a POSIX descriptor with one position for reading and writing.
// Reads are served from one buffer, so a sequential scan costs one system call per buffer; a
// Seek that lands inside the buffer (or where pending writes end) moves nothing on disk.
// Writes are buffered until the buffer fills, the direction changes, a Seek moves elsewhere,
// Flush or Close. A full buffer is written up to the last page boundary of the file and the
// rest (less than a page) kept: the page cache takes whole aligned pages in large folios, at
// much less cost than writes that start and end inside pages.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

class FileStream {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  static constexpr std::size_t kPageSize = 4096;

  FileStream() = default;
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // The buffer's size from the next Open on (kBufferSize until then): a stream written in long
  // runs makes fewer and larger writes with a larger one, which the page cache takes in larger
  // folios. A buffer that cannot be had makes Open fail.
  void SetBufferSize(std::size_t bytes) { m_NextBufferSize = bytes > 0 ? bytes : kBufferSize; }

  // Opens path with the given open(2) flags and permission bits. appendWrites sends every write
  // to the end of the file; atEnd starts at the end. Refuses directories.
  bool Open(const std::string& path, int flags, int permissions, bool appendWrites, bool atEnd);
  // Writes pending bytes and closes; false when either failed.
  bool Close();
  bool IsOpen() const { return m_Fd >= 0; }
  int Descriptor() const { return m_Fd; }

  bool Seek(std::int64_t position);
  std::int64_t Tell() const { return m_Pos; }

  // Bytes actually read; fewer than count at the end of the file (which sets the end state) or
  // on an error (which sets the bad state).
  std::size_t Read(void* buffer, std::size_t count);
  // Bytes accepted (buffered or written); fewer than count only on an error (bad state).
  std::size_t Write(const void* bytes, std::size_t count) {
    // Inline for the many small writes of text files: more bytes for the pending writes.
    if (m_Direction == Direction::kWriting && !m_Bad && !m_Append &&
        count <= m_BufferSize - m_BufLen) {
      std::memcpy(m_pBuffer.get() + m_BufLen, bytes, count);
      m_BufLen += count;
      m_Pos += static_cast<std::int64_t>(count);
      return count;
    }
    return WriteSlowly(bytes, count);
  }
  // Room for count bytes at the position in the pending writes, for a writer that builds its
  // bytes there instead of copying them in; Wrote(n) then takes the first n of them as written
  // (n at most count, and no other call between). nullptr when they cannot go there: the stream
  // is closed, failing or appending, or count is more than the buffer.
  std::uint8_t* WriteSpace(std::size_t count) {
    if (m_Direction == Direction::kWriting && !m_Bad && !m_Append &&
        count <= m_BufferSize - m_BufLen) {
      return m_pBuffer.get() + m_BufLen;
    }
    return WriteSpaceSlowly(count);
  }
  void Wrote(std::size_t count) {
    m_BufLen += count;
    m_Pos += static_cast<std::int64_t>(count);
  }
  bool Flush();
  // Flush and ask the kernel to put the data on disk.
  bool Sync();
  // For a file that will be synced: the kernel's writeback is started after every
  // kWriteBehindBytes written and at Close, so that the sync finds most of the file on its way
  // to the disk already instead of writing all of it while the caller waits.
  void SetWriteBehind(bool on) { m_WriteBehind = on; }
  static constexpr std::size_t kWriteBehindBytes = 1024 * 1024;

  bool IsEof() const { return m_Eof; }
  bool IsBad() const { return m_Bad; }
  void ClearState() {
    m_Eof = false;
    m_Bad = false;
  }

 private:
  enum class Direction { kIdle, kReading, kWriting };

  std::size_t WriteSlowly(const void* bytes, std::size_t count);
  std::uint8_t* WriteSpaceSlowly(std::size_t count);
  // Writes the pending bytes up to the last page boundary before their end and keeps the rest;
  // on a failure the pending bytes are dropped, as Flush drops them.
  bool WriteWholePages();
  // Room for count more pending bytes (at most a buffer): whole pages written, or all if needed.
  bool MakeRoom(std::size_t count);
  void DropReadBuffer();
  bool WriteThrough(const std::uint8_t* bytes, std::size_t count, std::size_t* written);
  void StartWriteback();

  int m_Fd = -1;
  bool m_Append = false;
  bool m_Eof = false;
  bool m_Bad = false;
  bool m_WriteBehind = false;
  std::size_t m_Unstarted = 0;  // bytes written since the writeback was last started
  Direction m_Direction = Direction::kIdle;
  std::int64_t m_Pos = 0;        // logical position
  std::int64_t m_BufStart = 0;   // file offset of m_pBuffer[0]
  std::size_t m_BufLen = 0;      // bytes held (read data, or pending writes)
  std::size_t m_BufferSize = 0;  // of m_pBuffer
  std::size_t m_NextBufferSize = kBufferSize;
  std::unique_ptr<std::uint8_t[]> m_pBuffer;
};
