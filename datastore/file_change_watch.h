#pragma once
// FileChangeWatch: tells whether a file was changed since the last look, by this process or by
// any other on this machine, without reading it. A file's times cannot tell this for sure: two
// writes within one tick of the file system's clock leave the same times, and an in-place write
// leaves the size. The watch rests on the system's reports of every change (inotify), so it only
// takes files on local file systems, which no other machine writes behind the reports' back.

#include <string>

class FileChangeWatch {
 public:
  FileChangeWatch() = default;
  ~FileChangeWatch();
  FileChangeWatch(const FileChangeWatch&) = delete;
  FileChangeWatch& operator=(const FileChangeWatch&) = delete;

  // Watches the file at path (a link: the file it names) from now on, in place of what was
  // watched before. False when its changes cannot all be reported here: it is missing, no watch
  // can be set, or its file system is not one known to be local. Nothing is watched then.
  bool Start(const std::string& path);
  void Stop();

  // True while watching when nothing wrote, truncated, renamed, removed or changed the attributes
  // of the file since Start or the last call. The reports are used up either way. Once the file
  // is gone (removed, or another renamed over it) the watch ends.
  bool Unchanged();

 private:
  int m_Fd = -1;
};
