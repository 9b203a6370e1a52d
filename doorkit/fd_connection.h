#pragma once
// Connections on file descriptors: the local terminal and standard input and output (both on
// descriptors 0 and 1, raw mode while the door runs when they are terminals), and an inherited
// socket. The descriptors are non-blocking while the door runs, so a caller or BBS that stops
// reading never holds the door in a write; their flags are given back at the end and while a
// child program runs.

#include <string_view>

#include "doorkit/connection.h"
#include "doorkit/terminal_mode.h"

class FdConnection : public Connection {
 public:
  enum class Kind { kLocal, kStdio, kSocket };

  // For kLocal and kStdio pass 0 and 1; for kSocket the socket twice.
  FdConnection(Kind kind, int inputFd, int outputFd);
  ~FdConnection() override;

  // Raw mode and descriptor flags; call once before use.
  void Open();

  int PollFd() const override { return inputFd_; }
  int ReadAvailable(char* buffer, int size) override;
  int OutputFd() const override { return outputFd_; }
  long WriteSome(std::string_view data) override;
  bool Remote() const override { return kind_ != Kind::kLocal; }
  int ChildInputFd() const override { return inputFd_; }
  int ChildOutputFd() const override { return outputFd_; }
  void Release() override;
  void Acquire() override;
  void HangUp() override;

  // True when fd is a socket.
  static bool IsSocket(int fd);

 private:
  // The file status flags of one descriptor, kept to be given back.
  struct SavedFlags {
    int fd = -1;
    int flags = -1;
    void Save(int descriptor);
    void NonBlocking() const;
    void Restore() const;
  };

  Kind kind_;
  int inputFd_;
  int outputFd_;
  TerminalMode inputMode_;
  TerminalMode outputMode_;
  SavedFlags inputFlags_;
  SavedFlags outputFlags_;
  bool open_ = false;
  bool gone_ = false;
};
