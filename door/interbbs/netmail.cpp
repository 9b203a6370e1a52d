#include "door/interbbs/netmail.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <new>
#include <string>

#include "base/file_names.h"
#include "door/config/random.h"
#include "door/interbbs/interbbs_assert.h"
#include "door/interbbs/message_file.h"
#include "door/interbbs/message_text.h"
#include "door/interbbs/payload_encoding.h"

namespace {

// Numbers tried past NextMessageNumber when other writers keep taking them.
constexpr int kNumberAttempts = 1000;

NetmailHeader BuildHeader(const InterBbsInfo& info, const InterBbsNode& node,
                          const FidoAddress& origin, const FidoAddress& destination,
                          const std::tm& local) {
  NetmailHeader header;
  header.fromUserName = info.ProgramName();
  header.toUserName = info.ProgramName();
  header.subject = kNetmailSubject;
  header.dateTime = FormatNetmailDateTime(local);
  header.destNode = destination.node;
  header.origNode = origin.node;
  header.origNet = origin.net;
  header.destNet = destination.net;
  header.destZone = destination.zone;
  header.origZone = origin.zone;
  header.destPoint = destination.point;
  header.origPoint = origin.point;
  header.attribute = NetmailHeader::kPrivate | NetmailHeader::kLocal;
  if (info.KillSent())
    header.attribute |= NetmailHeader::kKillSent;
  if (node.crash)
    header.attribute |= NetmailHeader::kCrash;
  if (node.hold)
    header.attribute |= NetmailHeader::kHold;
  return header;
}

bool AddressedToUs(const NetmailHeader& header, const InterBbsInfo& info) {
  return header.toUserName == info.ProgramName() &&
         (header.attribute & NetmailHeader::kReceived) == 0;
}

bool AtAddress(const NetmailHeader& header, const FidoAddress& address) {
  return header.destZone == address.zone && header.destNet == address.net &&
         header.destNode == address.node && header.destPoint == address.point;
}

// The serial's pseudo-random part: its own generator, seeded from the clock on first use, so
// the league code needs no call context.
RandomState& SerialRandom() {
  static RandomState random = [] {
    RandomState seeded;
    SeedRandomFromClock(seeded);
    return seeded;
  }();
  return random;
}

}  // namespace

NetmailStamp CurrentNetmailStamp() {
  static std::uint32_t lastSerial = 0;
  std::time_t now = std::time(nullptr);
  NetmailStamp stamp;
  localtime_r(&now, &stamp.local);
  std::uint32_t serial =
      static_cast<std::uint32_t>(now) + static_cast<std::uint32_t>(NextRandomValue(SerialRandom()));
  if (lastSerial != 0 && static_cast<std::int32_t>(serial - lastSerial) <= 0)
    serial = lastSerial + 1;
  lastSerial = serial;
  stamp.serial = serial;
  return stamp;
}

bool SendNetmail(InterBbsInfo& info, int slot, const std::uint8_t* record, std::size_t size) {
  return SendNetmail(info, slot, record, size, CurrentNetmailStamp());
}

bool SendNetmail(InterBbsInfo& info, int slot, const std::uint8_t* record, std::size_t size,
                 const NetmailStamp& stamp) {
  if (record == nullptr) {
    info.SetLastResult(InterBbsResult::InvalidParameter);
    return false;
  }
  if (!ValidateInfo(&info))
    return false;

  const InterBbsNode& node = info.NodeAt(slot);
  FidoAddress destination = ParseFidoAddress(node.address);
  FidoAddress origin = ParseFidoAddress(info.SystemAddressText());
  NetmailHeader header = BuildHeader(info, node, origin, destination, stamp.local);
  std::string text;
  try {
    text = BuildMessageText(origin, destination, stamp.serial,
                            {info.ProgramName(), info.ProgramVersion(), info.BuildNumber()}, record,
                            size);
  } catch (const std::bad_alloc&) {
    info.SetLastResult(InterBbsResult::OutOfMemory);
    return false;
  }

  std::string directory = ResolveFileName(info.NetmailDirectoryText());
  std::uint32_t number = NextMessageNumber(directory.c_str());
  for (int attempt = 0; attempt < kNumberAttempts; ++attempt, ++number) {
    bool taken = false;
    if (WriteMessageFile(info, directory.c_str(), std::max(number, kFirstMessageNumber), header,
                         text, &taken)) {
      info.SetLastResult(InterBbsResult::Success);
      return true;
    }
    if (!taken)
      break;
  }
  info.SetLastResult(InterBbsResult::FileError);
  return false;
}

bool ReceiveNetmail(InterBbsInfo& info, std::uint8_t* lpBuffer, std::size_t size,
                    FidoAddress* origin) {
  INTERBBS_ASSERT(lpBuffer != nullptr, "lpBuffer != NULL");
  if (!ValidateInfo(&info))
    return false;
  const FidoAddress own = ParseFidoAddress(info.SystemAddressText());
  const std::string directory = ResolveFileName(info.NetmailDirectoryText());

  NetmailScan& scan = info.Scan();
  NetmailScan::Entry entry;
  while (scan.Next(directory, entry)) {
    const std::string path = JoinPath(directory.c_str(), entry.name.c_str());
    // The header alone decides for most of the BBS's other mail; only messages to the program
    // are read whole, in the same open.
    NetmailHeader header;
    std::string text;
    const auto toProgram = [&info](const NetmailHeader& h) { return AddressedToUs(h, info); };
    if (ReadMessageAt(path, header, &text, toProgram) != InterBbsResult::Success ||
        !AddressedToUs(header, info) || !AtAddress(header, own)) {
      scan.LeftInPlace(directory, entry);
      continue;
    }
    if (info.EraseOnReceive() && ::unlink(path.c_str()) != 0) {
      // Gone already: another node of this BBS collected it.
      if (errno == ENOENT)
        continue;
      scan.LeftInPlace(directory, entry);
      info.SetLastResult(InterBbsResult::FileError);
      return false;
    }
    if (!info.EraseOnReceive())
      scan.LeftInPlace(directory, entry);
    DecodePayload(text, lpBuffer, size);
    if (origin)
      *origin = {header.origZone, header.origNet, header.origNode, header.origPoint};
    info.SetLastResult(InterBbsResult::Success);
    return true;
  }
  info.SetLastResult(InterBbsResult::NoMoreMessages);
  return false;
}
