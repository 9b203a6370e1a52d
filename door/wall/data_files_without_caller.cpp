#include "door/wall/data_files_without_caller.h"

#include <string>

#include "datastore/data_store_lock.h"
#include "door/wall/data_file_read.h"

namespace {

template <typename File>
bool Load(File& file, const std::string& shownName, const WallLog& log) {
  switch (ReadDataFile(file)) {
    case DataFileRead::NoMemory:
      WriteWallLog(log, "Error: Not enough memory");
      return false;
    case DataFileRead::Missing:
      return true;
    case DataFileRead::Short:
    case DataFileRead::Unreadable:
      WriteWallLog(log, "Error: Reading " + shownName + " failed - the file is kept as it is");
      return false;
    case DataFileRead::Read:
      break;
  }
  if (file.GetRevision() != 2) {
    WriteWallLog(log, "Error: " + shownName +
                          " is of another revision - the file is kept as it is (run "
                          "quillboard-updater)");
    return false;
  }
  return true;
}

}  // namespace

bool LoadDataFilesWithoutCaller(DoorCall& call, const WallLog& log) {
  DataStoreLock lock(call.UserDataFile.FileName());
  return Load(call.OnelinerDataFile, "quildata.dbf", log) &&
         Load(call.UserDataFile, "quiluser.dbf", log);
}
