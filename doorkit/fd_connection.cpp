/*
 * Carries bytes between the door and the caller over a terminal, a pipe or a socket without
 * waiting. Open saves the descriptor flags and terminal modes before changing them; Release gives
 * them back and Acquire takes them again. ReadAvailable and WriteSome share one convention: a
 * positive count, 0 for nothing possible now, -1 for failure, with gone_ making a lost connection
 * final.
 */
#include "doorkit/fd_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Standard input and output are mostly the same terminal: its modes are set once.
bool SameFile(int a, int b) {
  struct stat first, second;
  return a == b ||
         (fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
          first.st_ino == second.st_ino && first.st_rdev == second.st_rdev);
}

}  // namespace

void FdConnection::SavedFlags::Save(int descriptor) {
  fd = descriptor;
  // A failed fcntl leaves -1 here, which turns NonBlocking and Restore into no-ops.
  flags = fcntl(descriptor, F_GETFL);
}

void FdConnection::SavedFlags::NonBlocking() const {
  if (flags >= 0)
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void FdConnection::SavedFlags::Restore() const {
  if (flags >= 0)
    fcntl(fd, F_SETFL, flags);
}

FdConnection::FdConnection(Kind kind, int inputFd, int outputFd)
    : kind_(kind), inputFd_(inputFd), outputFd_(outputFd) {}

FdConnection::~FdConnection() {
  Release();
}

bool FdConnection::IsSocket(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

void FdConnection::Open() {
  // Both saved before either changes: the two may share one open file.
  inputFlags_.Save(inputFd_);
  // With one shared descriptor outputFlags_ keeps its -1, so later calls on it do nothing.
  if (outputFd_ != inputFd_)
    outputFlags_.Save(outputFd_);
  if (kind_ != Kind::kSocket) {
    inputMode_.MakeRaw(inputFd_);
    if (!SameFile(inputFd_, outputFd_))
      outputMode_.MakeRaw(outputFd_);
  }
  open_ = true;
  inputFlags_.NonBlocking();
  outputFlags_.NonBlocking();
}

void FdConnection::Release() {
  // open_ stays true after a release, so Acquire can follow; before Open both do nothing.
  if (!open_)
    return;
  outputFlags_.Restore();
  inputFlags_.Restore();
  outputMode_.Restore();
  inputMode_.Restore();
}

void FdConnection::Acquire() {
  if (!open_)
    return;
  inputFlags_.NonBlocking();
  outputFlags_.NonBlocking();
  inputMode_.Reapply();
  outputMode_.Reapply();
}

void FdConnection::HangUp() {
  if (kind_ == Kind::kSocket)
    shutdown(inputFd_, SHUT_RDWR);
  gone_ = true;
}

int FdConnection::ReadAvailable(char* buffer, int size) {
  if (gone_)
    return -1;
  // Timeout 0 only asks. A hang-up or error also counts as ready, and the read below then reports
  // it.
  pollfd p{inputFd_, POLLIN, 0};
  int ready = poll(&p, 1, 0);
  if (ready < 0)
    return errno == EINTR ? 0 : -1;
  if (ready == 0)
    return 0;
  ssize_t n = read(inputFd_, buffer, static_cast<std::size_t>(size));
  if (n > 0)
    return static_cast<int>(n);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
    return 0;
  gone_ = true;  // end of input, EIO on a hung-up terminal, a reset socket
  return -1;
}

long FdConnection::WriteSome(std::string_view data) {
  if (gone_)
    return -1;
  if (data.empty())
    return 0;
  // MSG_NOSIGNAL makes a broken socket return EPIPE instead of raising SIGPIPE.
  ssize_t n = kind_ == Kind::kSocket
                  ? send(outputFd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                  : write(outputFd_, data.data(), data.size());
  if (n >= 0)
    return static_cast<long>(n);
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
    return 0;
  gone_ = true;  // a broken pipe or socket, EIO on a hung-up terminal
  return -1;
}
