#include "doorkit/kit_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "base/file_names.h"
#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"

std::string FormatLogLine(const std::tm& time, const std::string& text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "> %2d:%02d:%02d  ", time.tm_hour, time.tm_min, time.tm_sec);
  return stamp + text;
}

bool AppendLogLine(const std::string& fileName, const std::string& line) {
  // A FIFO in place of the log must not hold the door: the open does not wait for a reader,
  // and only a regular file (or a device such as /dev/null) is written.
  int fd = open(ResolveFileName(fileName).c_str(),
                O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0)
    return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))) {
    close(fd);
    return false;
  }
  std::string record = line + "\r\n";
  // One write with O_APPEND: lines of several nodes never interleave.
  bool ok = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  close(fd);
  return ok;
}

std::string FormatRunSeparator(const std::tm& date, const std::string& program,
                               const std::string& version, const std::string& run) {
  char day[48];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1,
                date.tm_mday);
  return "--- " + std::string(day) + "  " + program + " " + version + "  " + run + " ---";
}

namespace {

std::string RunName() {
  const KitControl& kit = Kit();
  if (!kit.LogRunMode.empty())
    return kit.LogRunMode;
  return "node " + std::to_string(kit.Caller.Node) + "  " +
         (State().localMode ? "local call" : "call");
}

}  // namespace

void WriteLog(const std::string& text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line = FormatLogLine(local, text);
  State().host->LogLine(line);
  if (!Kit().LogEnabled || Kit().LogFileName.empty())
    return;
  // The separator goes out in the same write as the first line, so that another node's lines
  // never fall between them.
  KitState& s = State();
  std::string record = line;
  if (!s.logSeparatorWritten)
    record = FormatRunSeparator(local, Kit().ProgramName, Kit().ProgramVersion, RunName()) +
             "\r\n" + line;
  if (AppendLogLine(Kit().LogFileName, record))
    s.logSeparatorWritten = true;
}

void KitLog(const char* text) {
  WriteLog(text ? text : "");
}

void LogPrintf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  WriteLog(buffer);
}
