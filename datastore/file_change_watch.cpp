#include "datastore/file_change_watch.h"

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// File systems whose every change goes through this machine's kernel, which reports it. Network
// and cluster file systems (and FUSE, behind which anything may stand) are left out.
bool IsLocalFileSystem(const std::string& path) {
  struct statfs fs;
  if (::statfs(path.c_str(), &fs) != 0)
    return false;
  switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0xEF53u:      // ext2, ext3, ext4
    case 0x58465342u:  // xfs
    case 0x9123683Eu:  // btrfs
    case 0x01021994u:  // tmpfs
    case 0xF2F52010u:  // f2fs
    case 0x2FC12FC1u:  // zfs
    case 0xCA451A4Eu:  // bcachefs
    case 0x3153464Au:  // jfs
    case 0x52654973u:  // reiserfs
    case 0x794C7630u:  // overlayfs
      return true;
    default:
      return false;
  }
}

}  // namespace

FileChangeWatch::~FileChangeWatch() {
  Stop();
}

bool FileChangeWatch::Start(const std::string& path) {
  Stop();
  if (!IsLocalFileSystem(path))
    return false;
  m_Fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_Fd < 0)
    return false;
  if (::inotify_add_watch(m_Fd, path.c_str(),
                          IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF) < 0) {
    Stop();
    return false;
  }
  return true;
}

void FileChangeWatch::Stop() {
  if (m_Fd >= 0)
    ::close(m_Fd);
  m_Fd = -1;
}

bool FileChangeWatch::Unchanged() {
  if (m_Fd < 0)
    return false;
  // Any report is a change. After an overflow of the queue, or the end of the watch (the file
  // is gone), or a failed read, nothing more can be told.
  bool unchanged = true;
  bool lost = false;
  alignas(inotify_event) char reports[4096];
  for (;;) {
    const ssize_t got = ::read(m_Fd, reports, sizeof reports);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      lost = lost || (got < 0 && errno != EAGAIN) || got == 0;
      break;
    }
    unchanged = false;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      const auto* report = reinterpret_cast<const inotify_event*>(reports + at);
      lost = lost || (report->mask & (IN_IGNORED | IN_Q_OVERFLOW)) != 0;
      at += static_cast<ssize_t>(sizeof(inotify_event) + report->len);
    }
  }
  if (lost) {
    Stop();
    return false;
  }
  return unchanged;
}
