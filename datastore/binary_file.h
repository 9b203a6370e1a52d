#pragma once
// BinaryFile: a RecordFile whose stored mode always carries ModeBinary.

#include <cstdint>

#include "datastore/record_file.h"

class BinaryFile : public RecordFile {
 public:
  BinaryFile(const char* fileName, std::int16_t mode);
  bool SetMode(std::int16_t mode) override;
};
