#pragma once
// An echo area kept as a JAM message base (base.jhr, .jdt, .jdx, .jlr). Every change is made
// while holding the base's lock, the fcntl lock of the first byte of base.jhr that JAM's
// writers share, and in the order text, header, index, fixed header, so that a tosser never
// sees half a message; a failed post cuts every file back to its old length. Reads take the
// same byte shared, so they wait for a writer that is half-way.

#include <string>

#include "ftn/echo_area.h"

class JamArea : public EchoArea {
 public:
  explicit JamArea(std::string basePath) : m_Base(std::move(basePath)) {}

  bool ReadAfter(std::uint32_t after, std::size_t limit,
                 std::vector<EchoMessage>& messages) override;
  // Creates the base when base.jhr does not exist yet (its folder must), as tossers do.
  bool Post(const EchoMessage& message, std::uint32_t& number) override;
  const std::string& Error() const override { return m_Error; }

 private:
  void AddError(const std::string& line);
  std::string FileOf(const char* extension) const;

  std::string m_Base;
  std::string m_Error;
};
