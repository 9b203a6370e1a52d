#pragma once
// The connection layer: bytes to and from the caller, nothing more. The kit has one
// connection for the call: the local terminal, standard input and output, an inherited
// socket, or memory (tests).

#include <string_view>

class Connection {
 public:
  virtual ~Connection() = default;

  // A descriptor that poll() shows readable when input waits, or -1 when there is none
  // (ReadAvailable then never blocks, and AwaitInput stands for the wait).
  virtual int PollFd() const = 0;
  // For a connection without a descriptor: called where the kit would wait up to timeoutMs
  // for input. forKey says the kit waits for a key without a time limit of its own, so input
  // that never comes is the caller's to decide (a test's typed keys have run out).
  virtual void AwaitInput(int timeoutMs, bool forKey) {
    (void)timeoutMs;
    (void)forKey;
  }
  // Reads what is waiting without blocking: bytes read, 0 when nothing waits, -1 when the
  // connection is gone.
  virtual int ReadAvailable(char* buffer, int size) = 0;
  // A descriptor that poll() shows writable when the connection takes output again, or -1
  // when there is none (WriteSome then always takes everything).
  virtual int OutputFd() const { return -1; }
  // Writes what the connection takes now, without waiting: the bytes taken (0 when it takes
  // none now), or -1 when the connection is gone.
  virtual long WriteSome(std::string_view data) = 0;

  // Telnet commands may arrive in the input.
  virtual bool Remote() const = 0;

  // The descriptors a child program gets as standard input and output; -1 when none.
  virtual int ChildInputFd() const { return -1; }
  virtual int ChildOutputFd() const { return -1; }
  // Gives the terminal and descriptor modes back as they were before the kit (for a child
  // program or at exit), and takes them again.
  virtual void Release() {}
  virtual void Acquire() {}
  // Ends the connection from our side.
  virtual void HangUp() {}
};
