#pragma once
// Whole-program runs over real FidoNet software on this machine (a tosser and a binkp mailer):
// free ports on 127.0.0.1, programs in process groups of their own that are always stopped, and
// bounded waits for what they write.

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace doortest {

// True when the tosser and the mailer were found when the tests were configured.
bool FidoSoftwareInstalled();

// A TCP port on 127.0.0.1 that nothing listens on now; -1 when none can be had.
int FreePort();

// A program in a process group of its own, its output in a file; killed with its group when
// this goes out of scope.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::string& workingDir,
        const std::string& outputFile);
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  // The exit status once it ended within timeout; -1 (and the group killed) otherwise.
  int Wait(std::chrono::seconds timeout);
  void Stop();

 private:
  pid_t pid_ = -1;
};

// Waits, bounded, until the file holds text.
bool WaitForFileText(const std::string& file, const std::string& text,
                     std::chrono::seconds timeout = std::chrono::seconds(60));

// The tosser and the binkp mailer of one BBS directory, run on its crashmail.prefs and binkd.cfg,
// their output in crashmail.out and binkd.out, binkd's log in binkd.log beside them.
class FidoMailer {
 public:
  // peer: the address binkd calls (without domain); port: the one this binkd listens on.
  FidoMailer(std::string dir, std::string peer, std::string domain, int port)
      : dir_(std::move(dir)), peer_(std::move(peer)), domain_(std::move(domain)), port_(port) {}

  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  // crashmail's exit status for command (SCAN, TOSS), -1 when it did not end in a minute.
  int Crashmail(const std::string& command);
  // The mailer listening for the peer's call, ready when this returns true.
  bool StartMailer(std::unique_ptr<Child>& server);
  // Calls the peer with what waits in the outbound; binkd -p says 0 whatever the session did,
  // so its log tells.
  testing::AssertionResult CallPeer();

 private:
  std::string dir_, peer_, domain_;
  int port_;
};

}  // namespace doortest
