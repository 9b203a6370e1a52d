#pragma once
// Where each old user record ends up in the converted user file: duplicates (letter case
// ignored) collapse into their first occurrence, so later users move up. Built by reading the
// old records exactly as the conversion will, so both agree record for record. It holds one bit
// a record (whether it is a first occurrence) and the name table, whose names stay in the old
// file, read back through a descriptor of its own.

#include <cstdint>
#include <string_view>
#include <vector>

#include "updater/converted_names.h"
#include "updater/old_files.h"

class UserIndexMap {
 public:
  UserIndexMap();
  ~UserIndexMap();
  UserIndexMap(const UserIndexMap&) = delete;
  UserIndexMap& operator=(const UserIndexMap&) = delete;

  // Maps the records of users (opened, of revision 1); nothing when it is of another revision.
  void Build(UserFileRev1& users);

  // Whether the map was built (the user file is at revision 1).
  bool Known() const { return m_Known; }

  // Whether old record oldIndex is the first occurrence of its name, so that the conversion
  // appends it.
  bool IsFirst(std::int32_t oldIndex) const {
    return oldIndex >= 0 && oldIndex < m_Records &&
           (m_First[static_cast<std::size_t>(oldIndex) / 64] >> (oldIndex % 64) & 1) != 0;
  }

  // -1 for an index no converted user has (no writer, -2, out of range). Without a user file to
  // convert the old index stays (-2 becoming -1).
  std::int32_t NewIndexOf(std::int32_t oldIndex) const;

  // The name table's memory given back; NewIndexOf then knows only the first occurrences.
  void ReleaseNames() { m_Names.Release(); }

 private:
  // The converted index of a first occurrence: how many first occurrences come before it.
  std::int32_t Rank(std::int32_t first) const;
  std::string_view NameOf(std::int32_t index) const;

  bool m_Known = false;
  std::int32_t m_Records = 0;          // the old records mapped
  std::vector<std::uint64_t> m_First;  // a bit a record
  // A record that could not be read repeats the last one read: its first occurrence.
  std::int32_t m_Repeated = -1;
  std::int32_t m_RepeatedFirst = -1;
  int m_Fd = -1;  // the old user file, for the names
  mutable std::uint8_t m_Record[UserFileRev1::kRecordSize];
  ConvertedNames m_Names;
};
