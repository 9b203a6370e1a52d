#include "door/interbbs/netmail_scan.h"

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <vector>

#include "base/file_names.h"
#include "door/interbbs/message_file.h"

bool NetmailScan::Next(const std::string& directory, Entry& entry) {
  if (directory != m_Directory) {
    m_Directory = directory;
    m_Pending.clear();
    m_LeftInPlace.clear();
  }
  if (m_Pending.empty())
    List(directory);
  if (m_Pending.empty())
    return false;
  entry = std::move(m_Pending.front());
  m_Pending.pop_front();
  ++m_Served;
  return true;
}

void NetmailScan::ServeFirst(const std::string& directory, std::vector<Entry> claims) {
  if (directory != m_Directory) {
    m_Directory = directory;
    m_Pending.clear();
    m_LeftInPlace.clear();
  }
  m_Pending.insert(m_Pending.begin(), std::make_move_iterator(claims.begin()),
                   std::make_move_iterator(claims.end()));
}

void NetmailScan::LeftInPlace(const std::string& directory, const Entry& entry) {
  Identity identity;
  if (directory == m_Directory &&
      IdentityOf(JoinPath(directory.c_str(), entry.name.c_str()), identity)) {
    m_LeftInPlace[entry.name] = identity;
  }
}

void NetmailScan::List(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir)
    return;
  std::vector<Entry> found;
  while (dirent* item = ::readdir(dir)) {
    std::uint32_t number;
    std::string name = item->d_name;
    if ((item->d_type != DT_REG && item->d_type != DT_UNKNOWN) ||
        !ParseMessageFileName(name, number) ||
        !EqualsIgnoringAsciiCase(name, MessageFileName(number))) {
      continue;
    }
    auto seen = m_LeftInPlace.find(name);
    if (seen != m_LeftInPlace.end()) {
      Identity now;
      if (IdentityOf(JoinPath(directory.c_str(), name.c_str()), now) && now == seen->second)
        continue;
      m_LeftInPlace.erase(seen);
    }
    found.push_back(Entry{number, std::move(name)});
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
    return a.number != b.number ? a.number < b.number : a.name < b.name;
  });
  m_Pending.assign(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

bool NetmailScan::IdentityOf(const std::string& path, Identity& identity) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return false;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modified =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}
