#include "tests/support/socket_pair.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testkit {

namespace {

bool Fail(const char* what, std::string* error) {
  *error = std::string(what) + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool MakeTcpLoopbackPair(int* near_end, int* far_end, std::string* error) {
  *near_end = *far_end = -1;
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0)
    return Fail("socket", error);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Fail("listen on loopback", error);
    close(listener);
    return false;
  }
  const int near = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (near < 0 || connect(near, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    Fail("connect to loopback", error);
    if (near >= 0)
      close(near);
    close(listener);
    return false;
  }
  const int far = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  if (far < 0) {
    Fail("accept on loopback", error);
    close(near);
    return false;
  }
  // Keys and screens are small writes; send them at once.
  const int one = 1;
  setsockopt(near, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(far, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  *near_end = near;
  *far_end = far;
  return true;
}

}  // namespace testkit
