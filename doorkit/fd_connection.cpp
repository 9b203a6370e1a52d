#include "doorkit/fd_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kWriteTimeoutMs = 60 * 1000;

// Standard input and output are mostly the same terminal: its modes are set once.
bool SameFile(int a, int b) {
  struct stat first, second;
  return a == b ||
         (fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
          first.st_ino == second.st_ino && first.st_rdev == second.st_rdev);
}

}  // namespace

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
  if (kind_ == Kind::kSocket) {
    savedFlags_ = fcntl(inputFd_, F_GETFL);
    if (savedFlags_ >= 0)
      fcntl(inputFd_, F_SETFL, savedFlags_ | O_NONBLOCK);
    return;
  }
  inputMode_.MakeRaw(inputFd_);
  if (!SameFile(inputFd_, outputFd_))
    outputMode_.MakeRaw(outputFd_);
}

void FdConnection::Release() {
  if (savedFlags_ >= 0)
    fcntl(inputFd_, F_SETFL, savedFlags_);
  outputMode_.Restore();
  inputMode_.Restore();
}

void FdConnection::Acquire() {
  if (savedFlags_ >= 0)
    fcntl(inputFd_, F_SETFL, savedFlags_ | O_NONBLOCK);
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

bool FdConnection::Write(std::string_view data) {
  if (gone_)
    return false;
  while (!data.empty()) {
    ssize_t n = kind_ == Kind::kSocket ? send(outputFd_, data.data(), data.size(), MSG_NOSIGNAL)
                                       : write(outputFd_, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) {
      if (interrupted_ && interrupted_()) {
        gone_ = true;  // SIGHUP or SIGTERM while blocked: the call is over
        return false;
      }
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{outputFd_, POLLOUT, 0};
      int ready = poll(&p, 1, kWriteTimeoutMs);
      if (ready > 0 || (ready < 0 && errno == EINTR))
        continue;
    }
    gone_ = true;
    return false;
  }
  return true;
}
