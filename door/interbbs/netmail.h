#pragma once
// Sending and collecting league records as netmail message files in the netmail directory of
// InterBbsInfo. Both record their outcome in the info's LastResult and never print.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "door/interbbs/interbbs_info.h"
#include "ftn/fido_address.h"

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

// At the start of a collection: takes over the claims of collectors that are gone (see
// netmail_claim.h), which ReceiveNetmail then serves first, and gives how many refused messages
// are kept in the netmail directory. Call it under the data-store lock.
std::size_t TakeOverNetmailClaims(InterBbsInfo& info);

// A message for this BBS that ReceiveNetmail claimed.
struct ReceivedNetmail {
  std::uint32_t number = 0;
  std::string name;       // its own name in the directory, "12.msg", to put it back under
  std::string claimPath;  // where it is while claimed
  FidoAddress origin;     // the netmail's origin address
};

// A record of a message modified within this many seconds that looks cut short is not claimed:
// its tosser may still be writing it.
inline constexpr int kUnsettledMessageSeconds = 5;

// Finds the next message file, in ascending number order, that is addressed to the program name
// (letter case counts) at this system's address and not marked Received, after the claims this
// process took over (TakeOverClaims); decodes its record into buffer (at most size bytes; the
// rest of buffer is left as it was) and claims it: the caller removes or releases the claim.
// unfinished, when given, says whether a record looks cut short; such a message modified
// within kUnsettledMessageSeconds is left in place, unclaimed. Every other file is left
// untouched; a message another collector claims first is passed over. Without EraseOnReceive
// nothing is claimed (claimPath stays empty). Results: NetmailDirectoryMissing,
// InvalidParameter, NoMoreMessages, Success.
bool ReceiveNetmail(InterBbsInfo& info, std::uint8_t* lpBuffer, std::size_t size,
                    ReceivedNetmail& received,
                    const std::function<bool(const std::uint8_t*, std::size_t)>& unfinished = {});
