#pragma once
// The two data files as the editor's tests describe them, built and read by the shared fixtures
// (tests/support/data_file_bytes.h), independently of the data store's own code.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

std::uint32_t Crc32(const std::string& bytes);

struct User {
  std::string name;
  std::string handle;
  std::uint8_t rights = 0x39;  // the rights of a new user
  std::uint16_t messages = 0;
  std::uint8_t stamp = 0;  // filled into all four date and time fields, byte by byte
};

// QuilUser.Dbf: the 87-byte header of revision `revision` and the records, each with its CRC.
std::string UserFileBytes(const std::vector<User>& users, std::int16_t revision = 2);
// The records of a user file; nullopt when the header or a record's CRC is wrong.
std::optional<std::vector<User>> ParseUserFile(const std::string& bytes);

struct Oneliner {
  std::string text;
  std::int16_t colour = 7;
  std::int32_t writer = -1;
  std::int16_t bbs = 0;
};

struct Wall {
  std::int32_t usesToday = 0;
  std::int32_t todayMessages = 0;
  std::int32_t resetMessages[256] = {};
  std::int32_t totalMessages[256] = {};
  std::int32_t totalPackets[256] = {};
  std::vector<Oneliner> slots;  // slot 0 first; at most 50
  std::uint8_t dateFill = 0;    // fills every date and time byte of the slots
};

inline constexpr int kWallSize = 8845;

// QuilData.Dbf of revision 2.
std::string WallBytes(const Wall& wall);
// The fields of a QuilData.Dbf image (8845 bytes); nullopt for another length or revision.
std::optional<Wall> ParseWall(const std::string& bytes);

// Little-endian reads of file bytes.
std::int32_t Int32At(const std::string& bytes, std::size_t offset);
std::int16_t Int16At(const std::string& bytes, std::size_t offset);

}  // namespace fixtures
