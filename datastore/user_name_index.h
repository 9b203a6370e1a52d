#pragma once
// UserNameIndex: UserFile::FindOrAddUser for a run that looks up many names in one user file
// (the league's collection of a netmail directory), without reading the whole file for each.
//
// The first lookup goes to FindOrAddUser itself. The second searches the same way and, in the
// same read, makes a table of the first readable record of every name (the ASCII letters' case
// ignored, as FindUser compares). The table answers for as long as nothing but this run changed
// the file: the file's version and a FileChangeWatch must both say so, under the data-store lock,
// else the table is made afresh. An answer is checked against the file before it is given (the
// record found still carries the name; the header counts the users the table covers), so that a
// clash of the table's hashes or a change the checks missed costs a new table, never a wrong
// index. Names the table keeps no account of go to FindOrAddUser: the empty name, which a damaged
// record matches too, and names longer than a record holds, which are never found.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datastore/file_change_watch.h"
#include "datastore/user_file.h"

class UserNameIndex {
 public:
  // users must be Initialise()d and outlive the index.
  explicit UserNameIndex(UserFile& users) : m_Users(users) {}

  // What users.FindOrAddUser(name, handle, messages) gives, with the same file, header copy and
  // record buffer afterwards. Takes the data-store lock (a caller may hold it already).
  std::int32_t FindOrAddUser(const char* name, const char* handle, std::uint16_t messages);

  // For a caller that holds the data-store lock since FindOrAddUser and has written the user file
  // itself meanwhile, without giving a record another name and without writing a record that
  // did not read before (crediting a writer does neither): the table stays good. Call it before
  // the lock goes; without the lock held the table is dropped.
  void KeepAfterOwnWrites();

 private:
  using Entry = std::pair<std::uint64_t, std::int32_t>;  // the name's hash, the index

  bool StillCurrent();
  std::int32_t Known(std::uint64_t key) const;
  bool Confirm(std::int32_t index, const char* name);
  std::int32_t Rebuild(const char* name, const char* handle, std::uint16_t messages);
  void Settle();

  UserFile& m_Users;
  FileChangeWatch m_Watch;
  UserFile::Version m_Version;
  bool m_LookedUp = false;
  bool m_Current = false;     // the table stands for the file as the run's last step left it
  std::int32_t m_Count = 0;   // the UserCount the table covers
  std::vector<Entry> m_Read;  // sorted by hash, one entry per hash: its first record
  std::unordered_map<std::uint64_t, std::int32_t> m_Added;  // the users added since
};
