#pragma once
// What a call takes from outside the kit: the clock that the time limit, the inactivity
// time-out and the kit's waits run on, a look at every log line, and the end of the program.
// A program runs on the machine's host; the kit's test twin gives its own (a clock that moves
// only when the kit waits, an end that returns to the test).

#include <chrono>
#include <string>

using KitTime = std::chrono::steady_clock::time_point;

class KitHost {
 public:
  virtual ~KitHost() = default;
  // Monotonic time.
  virtual KitTime Now() = 0;
  // Every line the kit logs, formatted, whether or not the log file is on.
  virtual void LogLine(const std::string& line) = 0;
  // Ends the program with the status.
  [[noreturn]] virtual void EndProgram(int status) = 0;
};

// The steady clock, no look at the log, std::exit.
KitHost& MachineHost();
