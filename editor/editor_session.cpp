#include "editor/editor_session.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "base/file_names.h"

EditorFileNames ResolveEditorFileNames() {
  EditorFileNames names;
  names.data = ResolveFileName(names.data);
  // A linked user file is compacted where it really is, its temporary and backup beside it.
  names.users = RealFileName(ResolveFileName(names.users));
  names.temp = SiblingName(names.users, ResolveFileName(names.temp));
  names.old = SiblingName(names.users, ResolveFileName(names.old));
  names.dataOld = SiblingName(RealFileName(names.data), ResolveFileName(names.dataOld));
  return names;
}

EditorSession::EditorSession(const EditorFileNames& names)
    : names(names),
      data(names.data.c_str(), 0),
      users(names.users.c_str(), 0),
      temp(names.temp.c_str(), 0) {}

bool EditorSession::IsMarked(std::int32_t record) const {
  return record >= 0 && static_cast<std::size_t>(record) < m_Marks.size() && m_Marks[record] != 0;
}

void EditorSession::SetMarked(std::int32_t record, bool marked) {
  if (record < 0 || static_cast<std::size_t>(record) >= m_Marks.size() ||
      IsMarked(record) == marked)
    return;
  m_Marks[record] = marked ? 1 : 0;
  m_MarkedCount += marked ? 1 : -1;
}

bool EditorSession::ReserveMarks(std::int32_t count) {
  if (count <= 0 || static_cast<std::size_t>(count) <= m_Marks.size())
    return true;
  try {
    m_Marks.resize(static_cast<std::size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool WriteWallTo(OnelinerFile& data, const std::string& staged) {
  const std::string own = data.FileName();
  data.SetFileName(staged.c_str());
  data.SetStaged(true);
  bool written = data.Open(OnelinerFile::kWriteMode);
  if (written) {
    written = data.WriteContents();
    data.Close();
    written = written && !data.CloseFailed();
  }
  data.SetStaged(false);
  data.SetFileName(own.c_str());
  return written;
}

std::int32_t UserRecordsThatFit(const std::string& fileName) {
  std::error_code error;
  const auto length = std::filesystem::file_size(fileName, error);
  if (error || length < static_cast<std::uintmax_t>(UserFile::kHeaderSize))
    return 0;
  const auto records = (length - UserFile::kHeaderSize) / UserFile::kRecordSize;
  return records > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(records);
}
