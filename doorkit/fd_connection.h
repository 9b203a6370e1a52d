#pragma once
// Connections on file descriptors: the local terminal and standard input and output (both on
// descriptors 0 and 1, raw mode while the door runs when they are terminals), and an inherited
// socket (its descriptor flags saved, made non-blocking, and given back at the end).

#include <string_view>

#include "doorkit/connection.h"
#include "doorkit/terminal_mode.h"

class FdConnection : public Connection {
 public:
  enum class Kind { kLocal, kStdio, kSocket };

  // For kLocal and kStdio pass 0 and 1; for kSocket the socket twice.
  FdConnection(Kind kind, int inputFd, int outputFd);
  ~FdConnection() override;

  // Raw mode or descriptor flags; call once before use.
  void Open();

  int PollFd() const override { return inputFd_; }
  int ReadAvailable(char* buffer, int size) override;
  bool Write(std::string_view data) override;
  bool Remote() const override { return kind_ != Kind::kLocal; }
  int ChildInputFd() const override { return inputFd_; }
  int ChildOutputFd() const override { return outputFd_; }
  void Release() override;
  void Acquire() override;
  void HangUp() override;

  // Asked when a write is interrupted by a signal; true ends the connection.
  void SetInterruptCheck(bool (*interrupted)()) { interrupted_ = interrupted; }

  // True when fd is a socket.
  static bool IsSocket(int fd);

 private:
  Kind kind_;
  int inputFd_;
  int outputFd_;
  TerminalMode inputMode_;
  TerminalMode outputMode_;
  int savedFlags_ = -1;
  bool gone_ = false;
  bool (*interrupted_)() = nullptr;
};
