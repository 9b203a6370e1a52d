#pragma once
// An echo area kept as a folder of N.msg stored messages, as a *.msg tosser keeps it: the
// kludges as ^A lines at the start of each text, 1.msg left to the tosser's high-water mark.
// A post is written whole under a temporary name and then given the next free number with a
// link that never replaces a file, so the tosser never sees it half-written.

#include <string>

#include "ftn/echo_area.h"

class StoredMessageArea : public EchoArea {
 public:
  explicit StoredMessageArea(std::string folder) : m_Folder(std::move(folder)) {}

  bool ReadAfter(std::uint32_t after, std::size_t limit,
                 std::vector<EchoMessage>& messages) override;
  bool Post(const EchoMessage& message, std::uint32_t& number) override;
  const std::string& Error() const override { return m_Error; }

 private:
  void AddError(const std::string& line);

  std::string m_Folder;
  std::string m_Error;
};
