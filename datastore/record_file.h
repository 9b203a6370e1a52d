#pragma once
// RecordFile: a named file with a stored open mode over a buffered stream, the base of every
// file the programs write or read record by record. Results are booleans; nothing here prints.
//
// How a mode opens the file:
//   - ModeWrite with none of ModeRead, ModeAtEnd, ModeAppend: created if missing, emptied.
//   - ModeWrite otherwise (ModeAppend implies it): created if missing unless ModeNoCreate,
//     contents kept unless ModeTruncate; with ModeRead open for both.
//   - ModeNoReplace with ModeWrite: fails when the file exists.
//   - ModeRead alone: an existing file, read-only; a missing one fails.
//   - Neither direction: fails.
//   - The position starts at the end with ModeAtEnd, else at the start.
// Linux streams have no text translation, so ModeBinary changes nothing; writers of CR LF text
// write the CR themselves. The stored name is matched ignoring ASCII case (ResolveFileName)
// every time the file is opened or looked for.

#include <cstdint>
#include <string>

#include "datastore/file_stream.h"

class RecordFile {
 public:
  static constexpr std::int16_t ModeRead = 0x01;
  static constexpr std::int16_t ModeWrite = 0x02;
  static constexpr std::int16_t ModeAtEnd = 0x04;
  static constexpr std::int16_t ModeAppend = 0x08;
  static constexpr std::int16_t ModeTruncate = 0x10;
  static constexpr std::int16_t ModeNoCreate = 0x20;
  static constexpr std::int16_t ModeNoReplace = 0x40;
  static constexpr std::int16_t ModeBinary = 0x80;

  // The combinations the programs use.
  static constexpr std::int16_t kReadMode = ModeRead;
  static constexpr std::int16_t kWriteMode = ModeWrite;
  static constexpr std::int16_t kReadWriteMode = ModeRead | ModeWrite;
  static constexpr std::int16_t kUpdateMode = ModeWrite | ModeAtEnd;

  static constexpr int kMaxFileName = 80;

  RecordFile(const char* fileName, std::int16_t mode);
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // The operations of every record file; the file classes override what they change.
  virtual ~RecordFile();
  virtual bool Initialise();
  // mode -1 keeps the stored mode; any other value is stored first (ignored while open).
  virtual bool Open(std::int16_t mode = -1);
  virtual void Close();
  virtual bool SetMode(std::int16_t mode);
  virtual std::int16_t GetMode() const;
  virtual void SetFileName(const char* fileName);
  // buffer holds at least kMaxFileName + 1 bytes.
  virtual void GetFileName(char* buffer) const;
  virtual bool IsOpen() const;
  virtual bool Exists() const;
  virtual bool Seek(std::int32_t position);
  virtual bool Write(const void* bytes, std::int16_t count);
  virtual bool WriteString(const char* text);
  // The text (when not empty), then LF CR.
  virtual bool WriteLine(const char* text);
  // Formats into a 512-byte buffer; a text that would not fit writes nothing and fails.
  virtual bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual bool PutChar(char c);
  virtual bool PutChars(char c, std::int16_t count);
  virtual bool Read(void* buffer, std::int16_t count);
  virtual bool IsEof() const;

  // Reads up to count bytes at the current position, fewer at the end of the file; for scans
  // that take many records at once (a block of a buffer's size or more bypasses the buffer).
  std::size_t ReadBlock(void* buffer, std::size_t count);
  // For writers of many small pieces: room for count bytes at the write position, where the
  // caller builds them in place, then Wrote(n) writes the first n of them (n at most count, no
  // other call between), as RecordFile::Write would. nullptr when they cannot be built there
  // (the file is not open for writing, a write failed, it appends, or count is more than the
  // buffer); Write then gives the result.
  char* WriteSpace(std::size_t count) {
    if (!m_Open || !(m_Mode & (ModeWrite | ModeAppend)))
      return nullptr;
    return reinterpret_cast<char*>(m_Stream.WriteSpace(count));
  }
  void Wrote(std::size_t count) { m_Stream.Wrote(count); }
  // The size of the open file with the bytes still buffered for it; -1 when it is closed or a
  // write failed.
  std::int64_t Size();
  // The position of the open file (where the next read or write goes).
  std::int64_t Position() const { return m_Stream.Tell(); }
  // The stream's buffer from the next Open on (FileStream::kBufferSize until then), for files
  // written in long runs: a larger one makes fewer and larger writes, which cost the kernel
  // less.
  void SetBufferSize(std::size_t bytes) { m_Stream.SetBufferSize(bytes); }
  // Writes what the stream still buffers; false when the file is closed or a write failed.
  // Data-file writes end with it so that their result covers the bytes on disk.
  bool Flush();
  // The stored name.
  std::string FileName() const { return m_FileName; }
  // True after a failed Close (until the next Open).
  bool CloseFailed() const { return m_CloseFailed; }
  // For a file that a DataStoreStep puts in place: written directly (the step's record guards
  // it until the commit, so it needs no replacement of its own), its writeback started while it
  // is written, so that the step's sync at the commit has little left to wait for.
  void SetStaged(bool on) {
    m_Staged = on;
    m_Stream.SetWriteBehind(on);
  }

 protected:
  // With replacement on, an Open that empties the file writes to a new file beside it instead;
  // CommitReplacement puts that file in place of the named one in one rename, and a Close before
  // it discards the new file, leaving the named one as it was. Readers never see a part-written
  // file. Durable replacement puts the new bytes on disk before the rename, so that a power cut
  // too leaves one whole file; files that are rewritten at every call may skip that wait.
  void SetReplaceOnWrite(bool on, bool durable = true) {
    m_ReplaceOnWrite = on;
    m_DurableReplace = durable;
  }
  bool IsReplacing() const { return !m_ReplacementName.empty(); }
  bool CommitReplacement();

 private:
  bool OpenReplacement(const std::string& target);

  FileStream m_Stream;
  bool m_Open = false;
  bool m_CloseFailed = false;
  bool m_ReplaceOnWrite = false;
  bool m_Staged = false;
  bool m_DurableReplace = true;
  std::int16_t m_Mode = 0;
  std::string m_FileName;
  std::string m_ReplacementName;  // the new file while replacing
  std::string m_ReplacedName;     // the file it replaces
};
