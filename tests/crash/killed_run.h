#pragma once
// One run of a built program in a door directory, killed with SIGKILL at a chosen moment after
// it starts to write there: the moment is measured from the first change the program makes in
// the directory (a file created, written, renamed or removed), as inotify reports it. The lock
// file is expected to be there already, so that taking the lock is no change.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace crash {

using Micros = std::chrono::microseconds;

struct Launch {
  std::string program;
  std::string directory;  // the working directory, watched for changes
  bool terminal = false;  // on an 80 x 25 pseudo-terminal (its output read and dropped)
  std::string keys;       // typed on the terminal at the start
  // Where the sanitizers of the test build write their reports (a path prefix); empty: their
  // standard error.
  std::string sanitizerLog;
};

struct Outcome {
  bool killed = false;  // ended by our SIGKILL
  bool exited = false;  // ended by exit(); status holds its status
  int status = -1;
  bool timedOut = false;  // still running long after the kill moment (killed then)
  bool wrote = false;     // changed something in the directory
  // From the first change to the last one seen (for an uninterrupted run: its writing time), and
  // to the last rename into the directory (where a step commits, or a file is replaced).
  Micros writing{0};
  Micros lastRename{0};
};

// Starts launch; killAfter: the delay from its first change to the kill, none for a run that
// ends by itself. Every run ends within a bounded time.
Outcome RunAndKill(const Launch& launch, std::optional<Micros> killAfter);

// fork() and the data-store lock's bookkeeping must not overlap between threads: a forked child
// would copy the lock registry half changed. Held around both.
std::mutex& ForkMutex();

}  // namespace crash
