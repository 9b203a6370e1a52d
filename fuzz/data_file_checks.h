#pragma once
// The data files as a program that wrote them whole leaves them, checked on their bytes.

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t kWallFileSize = 8845;

// A QuilData.Dbf image of revision 2.
bool WholeWall(std::string_view file);
// TotalMessages[0] and the Writer of a slot of a whole wall.
std::int32_t WallTotal(std::string_view wall);
std::int32_t WallWriter(std::string_view wall, int slot);

// A QuilUser.Dbf of revision 2 that holds exactly its UserCount records (count gets it), each
// with its check right.
bool WholeUserFile(std::string_view file, std::int32_t& count);
// The Name of record index of a whole user file.
std::string UserName(std::string_view file, std::int32_t index);
