#include "door/wall/data_file_read.h"

#include <sys/stat.h>

#include <string>

#include "base/file_names.h"

namespace {

// The revision of both data files is the 16-bit value at offset 81; a file shorter than this
// cannot tell its revision.
constexpr off_t kRevisionEnd = 83;

enum class FileState {
  Missing,     // nothing of that name, or an empty file
  Present,     // a plain file of this many bytes
  Unreadable,  // something that is no plain file
};

struct FoundFile {
  FileState state = FileState::Missing;
  off_t size = 0;
};

FoundFile Inspect(const std::string& fileName) {
  const std::string path = ResolveFileName(fileName);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    return {};
  }
  if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) {
    return {FileState::Unreadable, 0};
  }
  if (!S_ISREG(st.st_mode)) {
    return {FileState::Unreadable, 0};
  }
  if (st.st_size == 0) {
    return {};
  }
  return {FileState::Present, st.st_size};
}

template <typename File, typename Read>
DataFileRead ReadWith(File& file, Read read, off_t fullSize) {
  if (!file.Initialise()) {
    return DataFileRead::NoMemory;
  }
  const FoundFile found = Inspect(file.FileName());
  if (found.state != FileState::Present) {
    return found.state == FileState::Missing ? DataFileRead::Missing : DataFileRead::Unreadable;
  }
  if (!file.Open(RecordFile::kReadMode)) {
    return DataFileRead::Unreadable;
  }
  const bool wasRead = read(file);
  file.Close();
  if (wasRead) {
    return DataFileRead::Read;
  }
  // A read that failed still brought the revision in when the file is merely shorter than a
  // full image or header (an old revision, or a short file of this one). A file long enough
  // that failed anyway, or one too short to hold a revision, was not read.
  return found.size >= kRevisionEnd && found.size < fullSize ? DataFileRead::Short
                                                             : DataFileRead::Unreadable;
}

}  // namespace

DataFileRead ReadDataFile(OnelinerFile& file) {
  return ReadWith(
      file, [](OnelinerFile& f) { return f.ReadContents(); }, OnelinerFile::kImageSize);
}

DataFileRead ReadDataFile(UserFile& file) {
  return ReadWith(
      file, [](UserFile& f) { return f.ReadHeader(); }, UserFile::kHeaderSize);
}
