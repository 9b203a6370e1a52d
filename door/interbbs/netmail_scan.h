#pragma once
// The message files of the netmail directory as one run of the door sees them. The directory is
// listed once and its message files served in ascending number order (the order they were
// written); a new listing is made only when those are used up, and it skips the files this run
// already read and left in place, unless they changed since. So each file is read at most once
// per run however many messages are collected, and a directory full of the BBS's other netmail
// costs one pass.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class NetmailScan {
 public:
  struct Entry {
    std::uint32_t number = 0;
    std::string name;      // as on disk, "12.msg" or "12.MSG"; for a claim, the claim's name
    bool claimed = false;  // a claim of this process (taken over from a collector that is gone)
  };

  // The next message file of directory not yet served in this run; false when there is none.
  // Only names that are a number without leading zeros and the extension .msg (in any case) are
  // served: a file such as 007.msg is looked for as 7.msg.
  bool Next(const std::string& directory, Entry& entry);

  // claims are served before the message files of directory, in their order.
  void ServeFirst(const std::string& directory, std::vector<Entry> claims);

  // entry was read and left in place: later listings of this run skip it while it is unchanged.
  void LeftInPlace(const std::string& directory, const Entry& entry);

  // How many files were served in this run (for tests and benchmarks).
  std::size_t ServedCount() const { return m_Served; }

 private:
  struct Identity {
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    friend bool operator==(const Identity&, const Identity&) = default;
  };

  void List(const std::string& directory);
  static bool IdentityOf(const std::string& path, Identity& identity);

  std::string m_Directory;
  std::deque<Entry> m_Pending;
  std::map<std::string, Identity> m_LeftInPlace;
  std::size_t m_Served = 0;
};
