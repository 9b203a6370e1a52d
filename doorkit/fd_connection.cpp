#include "doorkit/fd_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Standard input and output are mostly the same terminal: its modes are set once.
bool SameFile(int a, int b) {
  struct stat first, second;
  return a == b ||
         (fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
          first.st_ino == second.st_ino && first.st_rdev == second.st_rdev);
}

}  // namespace

// A description of the door's own for a terminal, a pipe or a FIFO; for a socket, per-call
// flags; anything else (a regular file, whose new description would start at its beginning)
// never blocks and is used as it is. same: the other side, when it stands for the same file.
void FdConnection::Side::Open(int descriptor, const Side* same) {
  fd = io = descriptor;
  if (same && same->fd == descriptor) {
    *this = *same;
    ownIo = false;  // closed by the other side
    return;
  }
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0)
    return;
  if (S_ISSOCK(info.st_mode)) {
    perCall = true;
    return;
  }
  if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
    return;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0)
    return;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  int own;
  do {
    own = ::open(path.c_str(), (flags & O_ACCMODE) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (own < 0 && errno == EINTR);
  if (own >= 0) {
    io = own;
    ownIo = true;
    return;
  }
  savedFlags = flags;  // no /proc, or no right to open the device again
}

void FdConnection::Side::Close() {
  if (ownIo)
    ::close(io);
  ownIo = false;
  io = fd;
}

void FdConnection::Side::NonBlocking() const {
  if (savedFlags >= 0)
    fcntl(fd, F_SETFL, savedFlags | O_NONBLOCK);
}

void FdConnection::Side::Restore() const {
  if (savedFlags >= 0)
    fcntl(fd, F_SETFL, savedFlags);
}

FdConnection::FdConnection(Kind kind, int inputFd, int outputFd)
    : m_Kind(kind), m_InputFd(inputFd), m_OutputFd(outputFd) {}

FdConnection::~FdConnection() {
  Release();
  m_Output.Close();
  m_Input.Close();
}

bool FdConnection::IsSocket(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

void FdConnection::Open() {
  // Both looked at before either changes: the two may share one open file.
  m_Input.Open(m_InputFd, nullptr);
  m_Output.Open(m_OutputFd, &m_Input);
  if (m_Kind != Kind::kSocket) {
    m_InputMode.MakeRaw(m_InputFd);
    if (!SameFile(m_InputFd, m_OutputFd))
      m_OutputMode.MakeRaw(m_OutputFd);
  }
  m_Open = true;
  m_Input.NonBlocking();
  m_Output.NonBlocking();
}

void FdConnection::Release() {
  if (!m_Open)
    return;
  m_Output.Restore();
  m_Input.Restore();
  m_OutputMode.Restore();
  m_InputMode.Restore();
}

void FdConnection::Acquire() {
  if (!m_Open)
    return;
  m_Input.NonBlocking();
  m_Output.NonBlocking();
  m_InputMode.Reapply();
  m_OutputMode.Reapply();
}

void FdConnection::HangUp() {
  if (m_Kind == Kind::kSocket)
    shutdown(m_InputFd, SHUT_RDWR);
  m_Gone = true;
}

int FdConnection::ReadAvailable(char* buffer, int size) {
  if (m_Gone)
    return -1;
  pollfd p{m_Input.io, POLLIN, 0};
  int ready = poll(&p, 1, 0);
  if (ready < 0)
    return errno == EINTR ? 0 : -1;
  if (ready == 0)
    return 0;
  ssize_t n = m_Input.perCall
                  ? recv(m_Input.io, buffer, static_cast<std::size_t>(size), MSG_DONTWAIT)
                  : read(m_Input.io, buffer, static_cast<std::size_t>(size));
  if (n > 0)
    return static_cast<int>(n);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
    return 0;
  m_Gone = true;  // end of input, EIO on a hung-up terminal, a reset socket
  return -1;
}

long FdConnection::WriteSome(std::string_view data) {
  if (m_Gone)
    return -1;
  if (data.empty())
    return 0;
  ssize_t n = m_Output.perCall
                  ? send(m_Output.io, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                  : write(m_Output.io, data.data(), data.size());
  if (n >= 0)
    return static_cast<long>(n);
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
    return 0;
  m_Gone = true;  // a broken pipe or socket, EIO on a hung-up terminal
  return -1;
}
