#include "tests/door/mailer_fixtures.h"

#include <unistd.h>

#include <chrono>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace doortest {

bool FidoSoftwareInstalled() {
  return ::access(CRASHMAIL_PROGRAM, X_OK) == 0 && ::access(BINKD_PROGRAM, X_OK) == 0;
}

int FidoMailer::Crashmail(const std::string& command) {
  Child run({CRASHMAIL_PROGRAM, "SETTINGS", File("crashmail.prefs"), command}, m_Dir,
            File("crashmail.out"));
  return run.Wait(std::chrono::seconds(60));
}

bool FidoMailer::StartMailer(std::unique_ptr<Child>& server) {
  server = std::make_unique<Child>(std::vector<std::string>{BINKD_PROGRAM, "-s", File("binkd.cfg")},
                                   m_Dir, File("binkd.out"));
  return server->Started() &&
         WaitForFileText(File("binkd.log"), "listen on 127.0.0.1:" + std::to_string(m_Port));
}

testing::AssertionResult FidoMailer::CallPeer() {
  Child run({BINKD_PROGRAM, "-p", File("binkd.cfg")}, m_Dir, File("binkd.out"));
  const int status = run.Wait(std::chrono::seconds(60));
  const std::string log = testkit::ReadWholeFile(File("binkd.log"));
  if (status != 0 ||
      log.find("done (to " + m_Peer + "@" + m_Domain + ", OK") == std::string::npos) {
    return testing::AssertionFailure() << "binkd -p ended with " << status << "; its log:\n" << log;
  }
  return testing::AssertionSuccess();
}

}  // namespace doortest
