#include "tests/door/ftn_fixtures.h"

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
  m_Pid = fork();
  if (m_Pid == 0) {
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
  if (m_Pid > 0) {
    setpgid(m_Pid, m_Pid);
  }
}

int Child::Wait(std::chrono::seconds timeout) {
  const auto end = Clock::now() + timeout;
  while (m_Pid > 0) {
    int status = 0;
    const pid_t done = waitpid(m_Pid, &status, WNOHANG);
    if (done == m_Pid) {
      m_Pid = -1;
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
  if (m_Pid <= 0) {
    return;
  }
  kill(-m_Pid, SIGTERM);
  const auto end = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(m_Pid, &status, WNOHANG) == 0 && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-m_Pid, SIGKILL);
  waitpid(m_Pid, &status, 0);
  m_Pid = -1;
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

}  // namespace doortest
