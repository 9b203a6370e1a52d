#pragma once
// The tosser and the binkp mailer of a BBS directory in a whole-program test, run on its
// crashmail.prefs and binkd.cfg.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/door/ftn_fixtures.h"

namespace doortest {

// True when the tosser and the mailer were found when the tests were configured.
bool FidoSoftwareInstalled();

// Their output in crashmail.out and binkd.out, binkd's log in binkd.log beside the files.
class FidoMailer {
 public:
  // peer: the address binkd calls (without domain); port: the one this binkd listens on.
  FidoMailer(std::string dir, std::string peer, std::string domain, int port)
      : m_Dir(std::move(dir)), m_Peer(std::move(peer)), m_Domain(std::move(domain)), m_Port(port) {}

  std::string File(const std::string& name) const { return m_Dir + "/" + name; }
  // crashmail's exit status for command (SCAN, TOSS), -1 when it did not end in a minute.
  int Crashmail(const std::string& command);
  // The mailer listening for the peer's call, ready when this returns true.
  bool StartMailer(std::unique_ptr<Child>& server);
  // Calls the peer with what waits in the outbound; binkd -p says 0 whatever the session did,
  // so its log tells.
  testing::AssertionResult CallPeer();

 private:
  std::string m_Dir, m_Peer, m_Domain;
  int m_Port;
};

}  // namespace doortest
