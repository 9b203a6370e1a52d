#pragma once
// Checks of a door directory after a program was killed and another took the lock: the data
// files whole, the wall's writers naming the right users, no file of an unfinished write left
// behind. Read through the test copy of the layouts (data_file_bytes.h), never the data store's.
// Each check gives "" when all is well, else the first fault found.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/data_file_bytes.h"

namespace testkit {

// A revision 2 user file: its header, a length that fits its count, every record's CRC-32.
std::string WholeUserFile(const Bytes& bytes);
// A revision 2 wall: its header and 8845 bytes.
std::string WholeWall(const Bytes& bytes);
// Both, for QuilData.Dbf and QuilUser.Dbf in dir.
std::string DataFilesDamage(const std::filesystem::path& dir);

// Every oneliner among the first slots whose text ends in " by NAME" has a writer index naming
// that user (letter case ignored: the updater keeps the first of names that differ only so), or
// -1 where writerGone says the test expects its writer removed (empty: nowhere).
std::string WritersNameTheirUsers(const Bytes& wall, const Bytes& users, int slots,
                                  const std::vector<bool>& writerGone = {});

// Names in dir that only a write under way leaves: replacement files (*.new), staged files
// (*.Stp), the updater's and the editor's temporary files (*.Tmp), any case.
std::vector<std::string> UnfinishedWriteFiles(const std::filesystem::path& dir);

}  // namespace testkit
