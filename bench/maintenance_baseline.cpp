// The plain I/O of a /MAINT collection, done once, as the baseline of maintenance_bench: every
// message file of the netmail folder read whole, the league's deleted, and both data files
// rewritten once (written beside, synced, renamed over) with the folders synced. Run in the door
// directory: maintenance_baseline NETMAIL_FOLDER. Exits 0 when all went through.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ReadWhole(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  bytes.clear();
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return true;
}

bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

bool Rewrite(const std::string& name) {
  std::string bytes;
  if (!ReadWhole(name, bytes))
    return false;
  const std::string staged = name + ".New";
  const int fd = open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  const bool written =
      write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
      fdatasync(fd) == 0;
  close(fd);
  return written && rename(staged.c_str(), name.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  const std::string folder = argv[1];
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.')
        names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  std::string bytes;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    if (!ReadWhole(path, bytes))
      return 1;
    // The league's messages are to the program (toUserName at offset 36).
    if (bytes.size() > 46 && bytes.compare(36, 10, "QUILLBOARD") == 0 && unlink(path.c_str()) != 0)
      return 1;
  }
  return SyncFolder(folder) && Rewrite("QuilData.Dbf") && Rewrite("QuilUser.Dbf") && SyncFolder(".")
             ? 0
             : 1;
}
