#pragma once
// Checks of a door directory after a program was killed and another took the lock: the data
// files whole and no file of an unfinished write left behind. Read through the test copy of the
// layouts (data_file_bytes.h), never the data store's.

#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

// Empty when QuilData.Dbf and QuilUser.Dbf in dir are whole: revision 2 headers, 8845 bytes and
// exactly the header and UserCount records, every record's CRC-32 valid. Else what is wrong.
std::string DataFilesDamage(const std::filesystem::path& dir);

// Names in dir that only a write under way leaves: replacement files (*.new), staged files and
// step records (*.Stp), the updater's and the editor's temporary files (*.Tmp), any case.
std::vector<std::string> UnfinishedWriteFiles(const std::filesystem::path& dir);

}  // namespace testkit
