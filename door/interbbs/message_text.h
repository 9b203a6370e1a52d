#pragma once
// The text of a league message: control lines, then the record between two "$" signs.
//
//   ^ATOPT <destination point>\r               when that point is not 0
//   ^AFMPT <origin point>\r                    when that point is not 0
//   ^AINTL <dest z:n/f> <orig z:n/f>\r         when the zones differ
//   ^AMSGID: <orig z:n/f[.p]> <serial, hex>\r  the point only when it is not 0
//   ^APID: <program> v2.00\r                   or "<program> 2.00b<build>" for a test build
//   $<EncodePayload of the record>$
//
// (^A is the byte 0x01.) No tear line or origin line follows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/interbbs/fido_address.h"
#include "door/interbbs/netmail_header.h"

struct MessageTextIdentity {
  std::string programName;
  float programVersion = 0;
  std::uint16_t buildNumber = 0;  // 0 for a release
};

std::string BuildMessageText(const FidoAddress& origin, const FidoAddress& destination,
                             std::uint32_t serial, const MessageTextIdentity& identity,
                             const std::uint8_t* record, std::size_t size);

// What a tosser's control lines say about the addresses, over what the header holds. Each tag
// is searched in the whole text (up to a zero byte), a later one overriding an earlier one:
//   MSGID: origin zone, net and node; origin point 0; destination zone = origin zone,
//          destination point 0
//   INTL:  destination and origin zone, net and node
//   FMPT:  origin point
//   TOPT:  destination point
// A number that cannot be read leaves its field as it was.
void ApplyControlLines(std::string_view text, NetmailHeader& header);
