#pragma once
// For tests only: while a FileSizeLimit lives, files this process writes stop growing at the
// given size (the kernel writes only part of a block and fails the rest), and SIGXFSZ is ignored
// so the write fails instead of ending the test.

#include <signal.h>
#include <sys/resource.h>

namespace testkit {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &m_SavedAction);
    getrlimit(RLIMIT_FSIZE, &m_SavedLimit);
    rlimit limited = m_SavedLimit;
    limited.rlim_cur = bytes;
    m_Set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_SavedLimit);
    sigaction(SIGXFSZ, &m_SavedAction, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Set() const { return m_Set; }

 private:
  struct sigaction m_SavedAction {};
  rlimit m_SavedLimit{};
  bool m_Set = false;
};

}  // namespace testkit
