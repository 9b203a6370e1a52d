#pragma once
// ContentsFile: a record file that owns an in-memory copy of part or all of itself.

#include <cstdint>
#include <memory>

#include "datastore/record_file.h"

class ContentsFile : public RecordFile {
 public:
  ContentsFile(const char* fileName, std::int16_t mode);

  // Frees the current contents buffer; derived classes then allocate fresh zero-filled ones.
  bool Initialise() override;

 protected:
  // Allocates a zero-filled buffer of size bytes; null when memory runs out.
  static std::unique_ptr<std::uint8_t[]> NewZeroBuffer(std::size_t size);

  std::unique_ptr<std::uint8_t[]> m_pContents;
};
