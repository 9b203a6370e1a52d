#include "datastore/contents_file.h"

#include <cstring>
#include <new>

ContentsFile::ContentsFile(const char* fileName, std::int16_t mode) : RecordFile(fileName, mode) {}

bool ContentsFile::Initialise() {
  if (!RecordFile::Initialise())
    return false;
  m_pContents.reset();
  return true;
}

std::unique_ptr<std::uint8_t[]> ContentsFile::NewZeroBuffer(std::size_t size) {
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
  if (buffer)
    std::memset(buffer.get(), 0, size);
  return buffer;
}
