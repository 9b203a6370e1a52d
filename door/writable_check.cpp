#include "door/writable_check.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/file_names.h"
#include "datastore/data_store_lock.h"
#include "door/exit_status.h"
#include "doorkit/kit.h"

namespace {

// The path as the sysop would look it up: absolute, without "." parts or a slash at the end.
std::string Absolute(const std::string& name) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(name, error);
  std::string text = error ? name : path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return text;
}

std::string FolderOf(const std::string& file) {
  const std::string parent = std::filesystem::path(Absolute(file)).parent_path().string();
  return parent.empty() ? "/" : parent;
}

std::string UserName(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return (entry ? std::string(entry->pw_name) : std::string("?")) + ", uid " + std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  const group* entry = ::getgrgid(gid);
  return (entry ? std::string(entry->gr_name) : std::string("?")) + ", gid " + std::to_string(gid);
}

std::string Permissions(mode_t mode) {
  const char* letters = "rwxrwxrwx";
  std::string text;
  for (int bit = 0; bit < 9; ++bit) {
    text += (mode & (0400 >> bit)) ? letters[bit] : '-';
  }
  return text;
}

// "Error: <what> <path>: <reason> (the door runs as ...; <kind> belongs to ... with rw-r--r--)".
std::string Reason(const std::string& what, const std::string& path, int error, const char* kind) {
  std::string line = "Error: The door cannot " + what + " " + path + ": " + std::strerror(error) +
                     " (it runs as user " + UserName(::geteuid()) + ", group " +
                     GroupName(::getegid());
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    line += std::string("; the ") + kind + " belongs to user " + UserName(st.st_uid) + ", group " +
            GroupName(st.st_gid) + ", with permissions " + Permissions(st.st_mode);
  }
  return line + ")";
}

// Creating, replacing and removing entries of folder.
void CheckFolder(const std::string& folder, std::set<std::string>& checked,
                 std::vector<std::string>& reasons) {
  if (!checked.insert(folder).second) {
    return;
  }
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    reasons.push_back(Reason("create or replace files in", folder, errno, "folder"));
  }
}

// What stands at a name in place of a file, for the sysop.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "a folder";
  }
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "not a regular file";
}

// Writing file in place (opened for writing, nothing changed), or creating it in its folder.
// flags: the open of a file that exists. What is not a regular file is left to the data files'
// own start-up steps when regularOnly, which say what stands there; otherwise (the lock, the
// log) a folder, FIFO or socket in its place is a reason too (a device such as /dev/null is
// taken as it is).
void CheckFile(const std::string& name, int flags, bool regularOnly, std::set<std::string>& checked,
               std::vector<std::string>& reasons) {
  const std::string file = Absolute(RealFileName(ResolveFileName(name)));
  if (!checked.insert(file).second) {
    return;
  }
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) {
    CheckFolder(FolderOf(file), checked, reasons);
    return;
  }
  if (regularOnly && !S_ISREG(st.st_mode)) {
    return;
  }
  if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
    reasons.push_back("Error: The door cannot use " + file + ": it is " + KindOf(st.st_mode) +
                      ", not a regular file");
    return;
  }
  const int fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    reasons.push_back(Reason("write", file, errno, "file"));
    return;
  }
  ::close(fd);
}

void WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n <= 0) {
      return;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::vector<std::string> UnwritableDataFiles(const DoorCall& call) {
  std::set<std::string> checked;
  std::vector<std::string> reasons;
  const std::string wall = call.OnelinerDataFile.FileName();
  CheckFile(wall, O_WRONLY, true, checked, reasons);
  // The wall is replaced by a rename, so its folder must take new files.
  CheckFolder(FolderOf(RealFileName(ResolveFileName(wall))), checked, reasons);
  CheckFile(call.UserDataFile.FileName(), O_WRONLY, true, checked, reasons);
  // A lock file that exists serves opened for reading too; its folder holds the step records.
  const std::string lockFolder = DataStoreLock::LockDirectoryOf(wall);
  CheckFile(lockFolder + "/" + kLockFileName, O_RDONLY, false, checked, reasons);
  CheckFolder(Absolute(lockFolder), checked, reasons);
  return reasons;
}

std::vector<std::string> UnwritableLog(const std::string& logFile) {
  std::set<std::string> checked;
  std::vector<std::string> reasons;
  CheckFile(logFile, O_WRONLY | O_APPEND, false, checked, reasons);
  return reasons;
}

void StartKitWhereWritable(DoorCall& call, const std::function<void()>& startKit) {
  std::vector<std::string> reasons = UnwritableDataFiles(call);
  for (const std::string& reason : reasons) {
    WriteLine(STDERR_FILENO, reason);
  }
  // The kit silences standard error for the call; a log that cannot be written is still said
  // there, before the caller meets the door.
  const int sysop = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  startKit();
  const KitControl& kit = Kit();
  bool logWritable = true;
  if (kit.LogEnabled && !kit.LogFileName.empty()) {
    for (const std::string& reason : UnwritableLog(kit.LogFileName)) {
      logWritable = false;
      // The log's folder may be the data files' one, said already.
      if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
        reasons.push_back(reason);
        if (sysop >= 0) {
          WriteLine(sysop, reason);
        }
      }
    }
  }
  if (sysop >= 0) {
    ::close(sysop);
  }
  if (reasons.empty()) {
    return;
  }
  if (logWritable) {
    for (const std::string& reason : reasons) {
      KitLog(reason.c_str());
    }
  }
  KitSetAttribute(7);
  KitClearScreen();
  KitSetCursor(2, 1);
  KitPutString(kDoorNotAvailableText);
  KitPutString("\r\n");
  KitExit(kExitStartupFailed);
}
