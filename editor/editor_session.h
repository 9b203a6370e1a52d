#pragma once
// What the editor's screens share for one run: the console, the three file objects and the
// deletion marks.

#include <cstdint>
#include <string>
#include <vector>

#include "console/window/console.h"
#include "datastore/oneliner_file.h"
#include "datastore/user_file.h"

struct EditorFileNames {
  std::string data = "QuilData.Dbf";
  std::string users = "QuilUser.Dbf";
  std::string temp = "QuilUser.Tmp";
  std::string old = "QuilUser.Old";
  std::string dataOld = "QuilData.Old";  // the wall before the last reset
};

// The names of the editor's files in the current directory, matched ignoring letter case.
EditorFileNames ResolveEditorFileNames();

class EditorSession {
 public:
  explicit EditorSession(const EditorFileNames& names);

  // Set once the files have passed the start-up checks and the console is open.
  Console* console = nullptr;
  const EditorFileNames names;
  OnelinerFile data;
  UserFile users;
  UserFile temp;

  // One mark per user record; marks exist only in memory until the compaction at the end.
  bool IsMarked(std::int32_t record) const;
  // Sets or clears the mark of record and keeps the count of marked records.
  void SetMarked(std::int32_t record, bool marked);
  // Makes room for marks of count records; false when memory runs out.
  bool ReserveMarks(std::int32_t count);
  int MarkedCount() const { return m_MarkedCount; }

 private:
  std::vector<std::uint8_t> m_Marks;
  int m_MarkedCount = 0;
};

// Writes the image of data to staged (a file a DataStoreStep puts in place) instead of its own
// file; data keeps its name. True when the whole image was written and closed.
bool WriteWallTo(OnelinerFile& data, const std::string& staged);

// The number of whole records a user file of this length can hold.
std::int32_t UserRecordsThatFit(const std::string& fileName);
