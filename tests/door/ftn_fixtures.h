#pragma once
// Whole-program tests with real FidoNet software (crashmail, binkd): free loopback ports,
// programs in process groups of their own that are always stopped, and bounded waits on files.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace doortest {

// A TCP port on 127.0.0.1 that nothing listens on now; -1 when none could be found.
int FreePort();

// A program in a process group of its own, its standard output and error appended to a file;
// killed with its group when this goes out of scope.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::string& workingDir,
        const std::string& outputFile);
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return m_Pid > 0; }

  // The exit status once it ended within timeout; -1 (and the group killed) otherwise.
  int Wait(std::chrono::seconds timeout);
  // SIGTERM to the group, SIGKILL after five seconds; reaped either way.
  void Stop();

 private:
  pid_t m_Pid = -1;
};

// Waits, bounded, until the file holds text.
bool WaitForFileText(const std::string& file, const std::string& text,
                     std::chrono::seconds timeout = std::chrono::seconds(60));

}  // namespace doortest
