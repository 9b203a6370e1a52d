#pragma once
// A connected TCP pair on the loopback interface, for handing one end to a program as an
// inherited descriptor the way a telnet BBS passes its caller's socket.

#include <string>

namespace testkit {

// Connects two sockets over 127.0.0.1; both have close-on-exec set (ProgramOptions'
// inherit_fds clears it in the child). The caller closes both. False with *error on failure.
bool MakeTcpLoopbackPair(int* near_end, int* far_end, std::string* error);

}  // namespace testkit
