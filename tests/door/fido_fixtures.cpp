#include "tests/door/fido_fixtures.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "tests/support/scratch_dir.h"

namespace doortest {

using Clock = std::chrono::steady_clock;

bool FidoSoftwareInstalled() {
  return ::access(CRASHMAIL_PROGRAM, X_OK) == 0 && ::access(BINKD_PROGRAM, X_OK) == 0;
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) {
      close(fd);
    }
    return -1;
  }
  close(fd);
  return ntohs(address.sin_port);
}

Child::Child(const std::vector<std::string>& args, const std::string& workingDir,
             const std::string& outputFile) {
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || chdir(workingDir.c_str()) != 0) {
      _exit(127);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid_ > 0) {
    setpgid(pid_, pid_);
  }
}
int Child::Wait(std::chrono::seconds timeout) {
  const auto end = Clock::now() + timeout;
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      kill(-done, SIGKILL);  // anything it left behind in its group
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() > end) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Stop();
  return -1;
}

void Child::Stop() {
  if (pid_ <= 0) {
    return;
  }
  kill(-pid_, SIGTERM);
  const auto end = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0 && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool WaitForFileText(const std::string& file, const std::string& text,
                     std::chrono::seconds timeout) {
  const auto end = Clock::now() + timeout;
  do {
    if (testkit::ReadWholeFile(file).find(text) != std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < end);
  return false;
}

int FidoMailer::Crashmail(const std::string& command) {
  Child run({CRASHMAIL_PROGRAM, "SETTINGS", File("crashmail.prefs"), command}, dir_,
            File("crashmail.out"));
  return run.Wait(std::chrono::seconds(60));
}

bool FidoMailer::StartMailer(std::unique_ptr<Child>& server) {
  server = std::make_unique<Child>(std::vector<std::string>{BINKD_PROGRAM, "-s", File("binkd.cfg")},
                                   dir_, File("binkd.out"));
  return server->Started() &&
         WaitForFileText(File("binkd.log"), "listen on 127.0.0.1:" + std::to_string(port_));
}

testing::AssertionResult FidoMailer::CallPeer() {
  Child run({BINKD_PROGRAM, "-p", File("binkd.cfg")}, dir_, File("binkd.out"));
  const int status = run.Wait(std::chrono::seconds(60));
  const std::string log = testkit::ReadWholeFile(File("binkd.log"));
  if (status != 0 || log.find("done (to " + peer_ + "@" + domain_ + ", OK") == std::string::npos) {
    return testing::AssertionFailure() << "binkd -p ended with " << status << "; its log:\n" << log;
  }
  return testing::AssertionSuccess();
}

}  // namespace doortest
