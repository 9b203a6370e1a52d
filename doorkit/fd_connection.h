#pragma once
// Connections on file descriptors: the local terminal and standard input and output (both on
// descriptors 0 and 1, raw mode while the door runs when they are terminals), and an inherited
// socket. Reads and writes never wait, so a caller or BBS that stops reading never holds the
// door in a write; yet the inherited descriptors' flags are never changed, since their open
// file descriptions are the BBS's too and a door killed with SIGKILL could not give them back:
// a socket is read and written with per-call flags, and a terminal or pipe through a
// non-blocking description of the door's own, opened anew through /proc/self/fd. Only where
// that open fails is the inherited description made non-blocking while the door runs.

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

  int PollFd() const override { return m_Input.io; }
  int ReadAvailable(char* buffer, int size) override;
  int OutputFd() const override { return m_Output.io; }
  long WriteSome(std::string_view data) override;
  bool Remote() const override { return m_Kind != Kind::kLocal; }
  int ChildInputFd() const override { return m_InputFd; }
  int ChildOutputFd() const override { return m_OutputFd; }
  void Release() override;
  void Acquire() override;
  void HangUp() override;

  // True when fd is a socket.
  static bool IsSocket(int fd);

 private:
  // How one inherited descriptor is read or written without waiting.
  struct Side {
    int fd = -1;           // inherited
    int io = -1;           // what the door reads or writes: fd, or a description of its own
    bool ownIo = false;    // io is the door's own, closed at the end
    bool perCall = false;  // a socket: MSG_DONTWAIT on each call
    int savedFlags = -1;   // the fallback: fd's flags, made non-blocking while the door runs
    void Open(int descriptor, const Side* same);
    void Close();
    void NonBlocking() const;
    void Restore() const;
  };

  Kind m_Kind;
  int m_InputFd;
  int m_OutputFd;
  TerminalMode m_InputMode;
  TerminalMode m_OutputMode;
  Side m_Input;
  Side m_Output;
  bool m_Open = false;
  bool m_Gone = false;
};
