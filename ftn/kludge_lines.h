#pragma once
// Kludge lines of a FidoNet message text: the byte 0x01 (^A), a tag and its value, and a
// carriage return, at the start of the text.
//
//   ^ATOPT <destination point>                 ^AFMPT <origin point>
//   ^AINTL <dest z:n/f> <orig z:n/f>           ^AMSGID: <orig z:n/f[.p]> <serial, hex>
//   ^APID: <program> v2.00                     or "<program> 2.00b<build>" for a test build

#include <cstdint>
#include <string>
#include <string_view>

#include "ftn/fido_address.h"
#include "ftn/netmail_header.h"

struct ProgramIdentity {
  std::string programName;
  float programVersion = 0;
  std::uint16_t buildNumber = 0;  // 0 for a release
};

// ^A, text, CR.
std::string KludgeLine(std::string_view text);

// The netmail addressing lines, each only when it is needed: TOPT when the destination point is
// not 0, FMPT when the origin point is not 0, INTL when the zones differ.
std::string AddressKludges(const FidoAddress& origin, const FidoAddress& destination);

// "MSGID: 2:250/101 1a2b3c", the point only when it is not 0 (without ^A and CR).
std::string MsgidKludge(const FidoAddress& origin, std::uint32_t serial);

// "PID: QUILLBOARD v2.00" (without ^A and CR).
std::string PidKludge(const ProgramIdentity& identity);

// What a tosser's control lines say about the addresses, over what the header holds. Each tag
// is searched in the whole text (up to a zero byte), a later one overriding an earlier one:
//   MSGID: origin zone, net and node; origin point 0; destination zone = origin zone,
//          destination point 0
//   INTL:  destination and origin zone, net and node
//   FMPT:  origin point
//   TOPT:  destination point
// A number that cannot be read leaves its field as it was.
void ApplyControlLines(std::string_view text, NetmailHeader& header);
