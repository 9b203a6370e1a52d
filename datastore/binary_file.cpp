#include "datastore/binary_file.h"

BinaryFile::BinaryFile(const char* fileName, std::int16_t mode) : RecordFile(fileName, mode) {
  BinaryFile::SetMode(mode);
}

bool BinaryFile::SetMode(std::int16_t mode) {
  return RecordFile::SetMode(static_cast<std::int16_t>(mode | ModeBinary));
}
