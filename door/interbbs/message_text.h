#pragma once
// The text of a league message: the kludge lines, then the record between two "$" signs.
//
//   ^ATOPT, ^AFMPT, ^AINTL as the addresses need them (ftn/kludge_lines.h)
//   ^AMSGID: <orig z:n/f[.p]> <serial, hex>\r
//   ^APID: <program> v2.00\r                   or "<program> 2.00b<build>" for a test build
//   $<EncodePayload of the record>$
//
// No tear line or origin line follows.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ftn/fido_address.h"
#include "ftn/kludge_lines.h"

using MessageTextIdentity = ProgramIdentity;

std::string BuildMessageText(const FidoAddress& origin, const FidoAddress& destination,
                             std::uint32_t serial, const MessageTextIdentity& identity,
                             const std::uint8_t* record, std::size_t size);
