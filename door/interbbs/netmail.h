#pragma once
// Sending and collecting league records as netmail message files in the netmail directory of
// InterBbsInfo. Both record their outcome in the info's LastResult and never print.

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "ftn/fido_address.h"
#include "door/interbbs/interbbs_info.h"

inline constexpr const char* kNetmailSubject = "Inter-BBS Door Message";

// What a message takes from the moment it is built: the local time of its dateTime and the
// serial of its MSGID line.
struct NetmailStamp {
  std::tm local{};
  std::uint32_t serial = 0;
};

// Now, with a serial of the seconds since 1970 plus a random 0 to 32767, raised where needed so
// that every message of this run gets a higher serial than the one before.
NetmailStamp CurrentNetmailStamp();

// Writes the record (size bytes) to the BBS of node slot as the next-numbered message file: a
// number taken meanwhile by another writer is skipped, never overwritten. Results:
// InvalidParameter (no record, no program name), NetmailDirectoryMissing, OutOfMemory,
// FileError (the file could not be written), Success.
bool SendNetmail(InterBbsInfo& info, int slot, const std::uint8_t* record, std::size_t size);
bool SendNetmail(InterBbsInfo& info, int slot, const std::uint8_t* record, std::size_t size,
                 const NetmailStamp& stamp);

// Finds the next message file, in ascending number order, that is addressed to the program name
// (letter case counts) at this system's address and not marked Received; decodes its record
// into buffer (at most size bytes; the rest of buffer is left as it was), deletes the file and
// gives the message's origin address when origin is given. Every other file is left untouched.
// Results: NetmailDirectoryMissing, InvalidParameter, FileError (the file could not be
// deleted), NoMoreMessages, Success.
bool ReceiveNetmail(InterBbsInfo& info, std::uint8_t* lpBuffer, std::size_t size,
                    FidoAddress* origin = nullptr);
