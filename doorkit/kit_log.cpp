#include "doorkit/kit_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "datastore/file_names.h"

std::string FormatLogLine(const std::tm& time, const std::string& text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "> %2d:%02d:%02d  ", time.tm_hour, time.tm_min, time.tm_sec);
  return stamp + text;
}

bool AppendLogLine(const std::string& fileName, const std::string& line) {
  int fd = open(ResolveFileName(fileName).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  std::string record = line + "\r\n";
  // One write with O_APPEND: lines of several nodes never interleave.
  bool ok = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  close(fd);
  return ok;
}
