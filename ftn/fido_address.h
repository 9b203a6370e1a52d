#pragma once
// FidoNet addresses: zone:net/node.point, as the configuration files write them and the netmail
// headers and control lines carry them.

#include <cstdint>
#include <string_view>

struct FidoAddress {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;

  friend bool operator==(const FidoAddress&, const FidoAddress&) = default;
};

// Reads "zone:net/node.point" after setting all four numbers to 0; reading stops at the first
// character that does not fit, so "2:250/101" has point 0 and "2:250" net 250 and node 0. Blanks
// before a number are skipped; a number above 65535 does not fit.
FidoAddress ParseFidoAddress(std::string_view text);

// The reader behind ParseFidoAddress, for the other patterns of numbers the control lines carry:
// up to count numbers, separated by the characters of separators in turn (a blank there stands
// for any run of blanks, also none). Stores each number read into its field and leaves the
// others alone; returns how many were stored.
int ScanNumberFields(std::string_view text, std::string_view separators,
                     std::uint16_t* const* fields, int count);
