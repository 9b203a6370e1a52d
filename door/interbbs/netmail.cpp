#include "door/interbbs/netmail.h"

#include <fcntl.h>
#include <sys/stat.h>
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
#include "door/interbbs/netmail_claim.h"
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

// The message written whole under a name nobody reads, then moved to the next free number by a
// rename that never replaces a file: a tosser never meets it half written, a number another
// writer took meanwhile is skipped, and a sender killed midway leaves only its sending file,
// which the next collection removes.
bool PublishMessage(const std::string& directory, const NetmailHeader& header,
                    const std::string& text) {
  const std::string sending = JoinPath(directory.c_str(), SendingFileName(::getpid()).c_str());
  const int fd =
      ::open(sending.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  std::string bytes(NetmailHeader::kSize, '\0');
  header.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
  bytes.append(text.c_str(), text.size() + 1);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  const bool written = ::close(fd) == 0 && done == bytes.size();
  if (written) {
    std::uint32_t number = std::max(NextMessageNumber(directory.c_str()), kFirstMessageNumber);
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt, ++number) {
      const std::string path = JoinPath(directory.c_str(), MessageFileName(number).c_str());
      if (RenameWithoutReplacing(sending, path))
        return true;
      if (errno != EEXIST)
        break;
    }
  }
  ::unlink(sending.c_str());
  return false;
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

  const std::string directory = ResolveFileName(info.NetmailDirectoryText());
  if (!PublishMessage(directory, header, text)) {
    info.SetLastResult(InterBbsResult::FileError);
    return false;
  }
  info.SetLastResult(InterBbsResult::Success);
  return true;
}

namespace {

bool ModifiedRecently(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return false;
  return std::time(nullptr) - st.st_mtim.tv_sec < kUnsettledMessageSeconds;
}

}  // namespace

std::size_t TakeOverNetmailClaims(InterBbsInfo& info) {
  if (!ValidateInfo(&info))
    return 0;
  const std::string directory = ResolveFileName(info.NetmailDirectoryText());
  ClaimsInDirectory claims = TakeOverClaims(directory);
  std::vector<NetmailScan::Entry> entries;
  for (ClaimsInDirectory::Claim& claim : claims.mine)
    entries.push_back({claim.number, std::move(claim.name), true});
  info.Scan().ServeFirst(directory, std::move(entries));
  return claims.setAside;
}

bool ReceiveNetmail(InterBbsInfo& info, std::uint8_t* lpBuffer, std::size_t size,
                    ReceivedNetmail& received,
                    const std::function<bool(const std::uint8_t*, std::size_t)>& unfinished) {
  INTERBBS_ASSERT(lpBuffer != nullptr, "lpBuffer != NULL");
  if (!ValidateInfo(&info))
    return false;
  const FidoAddress own = ParseFidoAddress(info.SystemAddressText());
  const std::string directory = ResolveFileName(info.NetmailDirectoryText());

  NetmailScan& scan = info.Scan();
  NetmailScan::Entry entry;
  std::vector<std::uint8_t> record(lpBuffer, lpBuffer + size);
  while (scan.Next(directory, entry)) {
    const std::string path = JoinPath(directory.c_str(), entry.name.c_str());
    // The header alone decides for most of the BBS's other mail; only messages to the program
    // are read whole, in the same open.
    NetmailHeader header;
    std::string text;
    const auto toProgram = [&info](const NetmailHeader& h) { return AddressedToUs(h, info); };
    const std::string ownName = entry.claimed ? MessageFileName(entry.number) : entry.name;
    if (ReadMessageAt(path, header, &text, toProgram) != InterBbsResult::Success ||
        !AddressedToUs(header, info) || !AtAddress(header, own)) {
      // A claim that is no message for us after all goes back to where the scan judges it.
      if (entry.claimed)
        ReleaseMessageFile(path, directory, ownName);
      else
        scan.LeftInPlace(directory, entry);
      continue;
    }
    std::copy(lpBuffer, lpBuffer + size, record.begin());
    DecodePayload(text, record.data(), size);
    if (!entry.claimed && unfinished && unfinished(record.data(), size) && ModifiedRecently(path)) {
      scan.LeftInPlace(directory, entry);
      continue;
    }
    received = ReceivedNetmail{};
    received.number = entry.number;
    received.name = ownName;
    if (entry.claimed) {
      received.claimPath = path;
    } else if (info.EraseOnReceive()) {
      if (!ClaimMessageFile(directory, entry.name, entry.number, received.claimPath)) {
        // Gone already (another node of this BBS claimed it), or a claim of ours of the same
        // number is there: it waits for a later run.
        scan.LeftInPlace(directory, entry);
        continue;
      }
    } else {
      scan.LeftInPlace(directory, entry);
    }
    std::copy(record.begin(), record.end(), lpBuffer);
    received.origin = {header.origZone, header.origNet, header.origNode, header.origPoint};
    info.SetLastResult(InterBbsResult::Success);
    return true;
  }
  info.SetLastResult(InterBbsResult::NoMoreMessages);
  return false;
}
