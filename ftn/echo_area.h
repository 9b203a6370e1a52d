#pragma once
// An echomail area as the door reads and writes it: a folder of N.msg stored messages, or a JAM
// message base. Both are kept the way Linux tossers keep them, so the tosser exports what is
// posted here and tosses into the same files what arrives.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

enum class EchoAreaKind { StoredMessages, Jam };  // a folder of N.msg files, or a JAM base

// One echomail message as the door sees it, whatever the base keeps.
struct EchoMessage {
  std::uint32_t number = 0;          // its place in the area: N of N.msg, or the JAM message number
  std::string from, to, subject;     // as stored (CP437 or whatever bytes the writer used)
  std::tm written{};                 // when it was written, local time
  std::vector<std::string> kludges;  // "MSGID: 21:1/100 1a2b3c4d", "CHRS: CP437 2", ... without
                                     // the leading 0x01 and the CR; for JAM rebuilt from subfields
  std::string body;                  // the text lines, each ended by CR (tear, origin, SEEN-BY and
                                     // PATH lines included as lines, as a *.msg keeps them)
  bool local = false;                // written on this system
  bool sent = false;                 // already exported by the tosser
  bool damaged = false;              // too large or damaged to read: body (and perhaps more) empty
};

class EchoArea {
 public:
  virtual ~EchoArea() = default;
  // Up to `limit` messages numbered above `after`, in ascending number, without reading the
  // messages at or below `after` (a JAM base jumps through its index; a folder lists names
  // only). A message too large or damaged to read is given with an empty body and `damaged`
  // reported through Error() lines, never aborting the read of the rest. False only when the
  // area itself cannot be read.
  virtual bool ReadAfter(std::uint32_t after, std::size_t limit,
                         std::vector<EchoMessage>& messages) = 0;
  // Adds a message as local and not yet sent, so the tosser exports it, under the base's own
  // locking rules (a tosser running at the same time never sees half a message). Gives its
  // number. False with Error() set when it could not be written whole (nothing half-written left).
  virtual bool Post(const EchoMessage& message, std::uint32_t& number) = 0;
  // What went wrong last, for the log ("" when nothing did): every fault of the call, joined by
  // "; " into one line.
  virtual const std::string& Error() const = 0;
};

// A message's text above this is not read: the message comes as damaged, with an empty body.
inline constexpr std::size_t kMaxEchoTextSize = 64 * 1024;

// path: the folder of a *.msg area, or the JAM base path without extension (path.jhr, .jdt,
// .jdx, .jlr). Null when the kind is unknown; a missing area fails at the first call with Error().
std::unique_ptr<EchoArea> OpenEchoArea(EchoAreaKind kind, const std::string& path);
