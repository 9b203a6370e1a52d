#include "ftn/jam_area.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "base/file_names.h"
#include "datastore/little_endian.h"
#include "ftn/echo_text.h"
#include "ftn/fido_address.h"
#include "ftn/file_io.h"
#include "ftn/jam_base.h"

namespace {

using ftn_io::Descriptor;

// How long a post or a read waits for another program's lock of the base.
constexpr auto kLockWait = std::chrono::seconds(10);
// Longer subfields than this are no message any JAM writer makes.
constexpr std::uint32_t kMaxSubfieldBytes = 64 * 1024;
// The longest subfield data JAM allows, by kind.
constexpr std::size_t kMaxNameBytes = 100;
constexpr std::size_t kMaxPidBytes = 40;
constexpr std::size_t kMaxKludgeBytes = 255;
// Index records read in one go.
constexpr std::size_t kIndexChunk = 256;

// The lock of the first byte of base.jhr; released when the descriptor is closed.
bool LockFirstByte(int fd, short type) {
  const auto end = std::chrono::steady_clock::now() + kLockWait;
  while (true) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    if (::fcntl(fd, F_SETLK, &lock) == 0)
      return true;
    if (errno == EINTR)
      continue;
    if ((errno != EACCES && errno != EAGAIN) || std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::int64_t SizeOf(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return "";
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string AddressText(const FidoAddress& a) {
  std::string text =
      std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0)
    text += "." + std::to_string(a.point);
  return text;
}

// JAM keeps local times as if they were UTC seconds.
std::uint32_t JamDate(const std::tm& written) {
  std::tm local = written;
  if (local.tm_mday == 0) {
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
  }
  return static_cast<std::uint32_t>(timegm(&local));
}

std::tm LocalTimeOf(std::uint32_t date) {
  std::time_t seconds = static_cast<std::time_t>(date);
  std::tm local{};
  gmtime_r(&seconds, &local);
  return local;
}

// The subfields and the text of a post, with the header fields they decide.
struct JamPost {
  std::vector<JamSubfield> subfields;
  std::string text;
  std::uint32_t msgIdCrc = kJamNoCrc;
  std::uint32_t replyCrc = kJamNoCrc;
};

void AddSubfield(JamPost& post, std::uint16_t id, std::string_view data, std::size_t max) {
  post.subfields.push_back({id, 0, std::string(data.substr(0, max))});
}

JamPost BuildPost(const EchoMessage& message) {
  JamPost post;
  // The kludges JAM gives subfields of their own, by their tags; the rest as they are.
  std::vector<JamSubfield> kludges;
  for (const std::string& raw : message.kludges) {
    std::string kludge;
    for (char c : raw) {
      if (c != '\0' && c != '\r' && c != '\n')
        kludge += c;
    }
    if (StartsWith(kludge, "MSGID:")) {
      const std::string id = Trimmed(std::string_view(kludge).substr(6));
      const FidoAddress origin = ParseFidoAddress(id);
      if (origin.zone != 0 || origin.net != 0 || origin.node != 0)
        AddSubfield(post, kJamOAddress, AddressText(origin), kMaxNameBytes);
      kludges.push_back({kJamMsgId, 0, id.substr(0, kMaxNameBytes)});
      post.msgIdCrc = JamCrc(id);
    } else if (StartsWith(kludge, "REPLY:")) {
      const std::string id = Trimmed(std::string_view(kludge).substr(6));
      kludges.push_back({kJamReplyId, 0, id.substr(0, kMaxNameBytes)});
      post.replyCrc = JamCrc(id);
    } else if (StartsWith(kludge, "PID:")) {
      kludges.push_back(
          {kJamPid, 0, Trimmed(std::string_view(kludge).substr(4)).substr(0, kMaxPidBytes)});
    } else if (StartsWith(kludge, "FLAGS ")) {
      kludges.push_back(
          {kJamFlags, 0, Trimmed(std::string_view(kludge).substr(6)).substr(0, kMaxKludgeBytes)});
    } else if (StartsWith(kludge, "INTL ") || StartsWith(kludge, "TOPT ") ||
               StartsWith(kludge, "FMPT ")) {
      // Addresses only, which JAM never keeps as kludges.
    } else {
      kludges.push_back({kJamFtsKludge, 0, Trimmed(kludge).substr(0, kMaxKludgeBytes)});
    }
  }
  AddSubfield(post, kJamSenderName, message.from, kMaxNameBytes);
  AddSubfield(post, kJamReceiverName, message.to, kMaxNameBytes);
  AddSubfield(post, kJamSubject, message.subject, kMaxNameBytes);
  post.subfields.insert(post.subfields.end(), kludges.begin(), kludges.end());

  // SEEN-BY and PATH lines go into subfields; every other line stays in the text.
  std::string_view body = message.body;
  std::size_t at = 0;
  while (at < body.size()) {
    std::size_t end = body.find('\r', at);
    const std::size_t next = end == std::string_view::npos ? body.size() : end + 1;
    const std::string_view line =
        body.substr(at, (end == std::string_view::npos ? body.size() : end) - at);
    if (StartsWith(line, "SEEN-BY:")) {
      AddSubfield(post, kJamSeenBy2D, Trimmed(line.substr(8)), kMaxKludgeBytes);
    } else if (StartsWith(line, "\x01PATH:")) {
      AddSubfield(post, kJamPath2D, Trimmed(line.substr(6)), kMaxKludgeBytes);
    } else {
      for (char c : body.substr(at, next - at)) {
        if (c != '\0')
          post.text += c;
      }
    }
    at = next;
  }
  return post;
}

// The message a header and its subfields and text describe.
void FillMessage(const JamMessageHeader& header, const std::vector<JamSubfield>& subfields,
                 const std::string& text, EchoMessage& message) {
  bool from = false, to = false, subject = false;
  std::string seenBy, path;
  for (const JamSubfield& subfield : subfields) {
    switch (subfield.loId) {
      case kJamSenderName:
        if (!std::exchange(from, true))
          message.from = subfield.data;
        break;
      case kJamReceiverName:
        if (!std::exchange(to, true))
          message.to = subfield.data;
        break;
      case kJamSubject:
        if (!std::exchange(subject, true))
          message.subject = subfield.data;
        break;
      case kJamMsgId:
        message.kludges.push_back("MSGID: " + subfield.data);
        break;
      case kJamReplyId:
        message.kludges.push_back("REPLY: " + subfield.data);
        break;
      case kJamPid:
        message.kludges.push_back("PID: " + subfield.data);
        break;
      case kJamFlags:
        message.kludges.push_back("FLAGS " + subfield.data);
        break;
      case kJamTzUtcInfo:
        message.kludges.push_back("TZUTC: " + subfield.data);
        break;
      case kJamFtsKludge:
        message.kludges.push_back(subfield.data);
        break;
      case kJamSeenBy2D:
        seenBy += "SEEN-BY: " + subfield.data + "\r";
        break;
      case kJamPath2D:
        path += "\x01PATH: " + subfield.data + "\r";
        break;
      default:
        break;
    }
  }
  // Some writers keep kludges in the text as well.
  std::vector<std::string> textKludges;
  SplitEchoText(text, textKludges, message.body);
  message.kludges.insert(message.kludges.end(), textKludges.begin(), textKludges.end());
  message.body += seenBy + path;
  message.written = LocalTimeOf(header.dateWritten);
  message.local = (header.attribute & kJamLocal) != 0;
  message.sent = (header.attribute & kJamSent) != 0;
}

}  // namespace

void JamArea::AddError(const std::string& line) {
  if (!m_Error.empty())
    m_Error += "; ";
  m_Error += line;
}

std::string JamArea::FileOf(const char* extension) const {
  return ResolveFileName(m_Base + extension);
}

bool JamArea::ReadAfter(std::uint32_t after, std::size_t limit,
                        std::vector<EchoMessage>& messages) {
  m_Error.clear();
  messages.clear();
  const std::string headerPath = FileOf(".jhr");
  Descriptor headers(::open(headerPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (headers.Get() < 0 || ::fstat(headers.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    AddError("cannot open the JAM base " + headerPath);
    return false;
  }
  if (!LockFirstByte(headers.Get(), F_RDLCK)) {
    AddError("the JAM base " + headerPath + " stays locked by another program");
    return false;
  }
  std::uint8_t fixedBytes[JamFixedHeader::kSize];
  JamFixedHeader fixed;
  if (!ftn_io::ReadAllAt(headers.Get(), fixedBytes, sizeof fixedBytes, 0) ||
      !JamFixedHeader::Decode(fixedBytes, fixed)) {
    AddError(headerPath + " is no JAM header file");
    return false;
  }
  Descriptor index(::open(FileOf(".jdx").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  Descriptor texts(::open(FileOf(".jdt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (index.Get() < 0) {
    AddError("cannot open the JAM index " + FileOf(".jdx"));
    return false;
  }
  const std::int64_t headerSize = st.st_size;
  const std::int64_t indexSize = SizeOf(index.Get());
  const std::int64_t textSize = texts.Get() >= 0 ? SizeOf(texts.Get()) : -1;
  if (indexSize % JamIndexRecord::kSize != 0)
    AddError(FileOf(".jdx") + " ends in a partial record");
  const std::uint64_t count = static_cast<std::uint64_t>(indexSize) / JamIndexRecord::kSize;

  const std::uint64_t base = fixed.baseMsgNum;
  std::uint64_t record =
      std::max<std::uint64_t>(static_cast<std::uint64_t>(after) + 1, base) - base;
  std::vector<std::uint8_t> chunk;
  std::vector<std::uint8_t> bytes;
  while (record < count && messages.size() < limit) {
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(count - record, kIndexChunk));
    chunk.resize(take * JamIndexRecord::kSize);
    if (!ftn_io::ReadAllAt(index.Get(), chunk.data(), chunk.size(),
                           static_cast<off_t>(record * JamIndexRecord::kSize))) {
      AddError("cannot read the JAM index " + FileOf(".jdx"));
      return false;
    }
    for (std::size_t i = 0; i < take && messages.size() < limit; ++i, ++record) {
      const std::uint64_t number64 = base + record;
      if (number64 > 0xFFFFFFFFu)
        return true;
      const std::uint32_t number = static_cast<std::uint32_t>(number64);
      JamIndexRecord entry{GetUint32(&chunk[i * 8]), GetUint32(&chunk[i * 8 + 4])};
      if (entry.Empty())
        continue;
      EchoMessage message;
      message.number = number;
      const std::string where = "JAM message " + std::to_string(number);
      JamMessageHeader header;
      std::uint8_t headerBytes[JamMessageHeader::kSize];
      if (entry.headerOffset < JamFixedHeader::kSize ||
          static_cast<std::int64_t>(entry.headerOffset) + JamMessageHeader::kSize > headerSize ||
          !ftn_io::ReadAllAt(headers.Get(), headerBytes, sizeof headerBytes, entry.headerOffset) ||
          !JamMessageHeader::Decode(headerBytes, header)) {
        AddError(where + ": the index points to no message header");
        message.damaged = true;
        messages.push_back(std::move(message));
        continue;
      }
      if (header.attribute & kJamDeleted)
        continue;
      const std::int64_t subfieldsAt =
          static_cast<std::int64_t>(entry.headerOffset) + JamMessageHeader::kSize;
      std::vector<JamSubfield> subfields;
      if (header.subfieldLen > kMaxSubfieldBytes || subfieldsAt + header.subfieldLen > headerSize ||
          !(bytes.resize(header.subfieldLen),
            ftn_io::ReadAllAt(headers.Get(), bytes.data(), bytes.size(), subfieldsAt)) ||
          !DecodeJamSubfields(bytes.data(), bytes.size(), subfields)) {
        AddError(where + ": its subfields are damaged");
        message.damaged = true;
        messages.push_back(std::move(message));
        continue;
      }
      std::string text;
      if (header.txtLen > kMaxEchoTextSize) {
        AddError(where + ": its text of " + std::to_string(header.txtLen) +
                 " bytes is larger than " + std::to_string(kMaxEchoTextSize));
        message.damaged = true;
      } else if (textSize < 0 ||
                 static_cast<std::int64_t>(header.offset) + header.txtLen > textSize ||
                 !(text.resize(header.txtLen),
                   ftn_io::ReadAllAt(texts.Get(), text.data(), text.size(), header.offset))) {
        AddError(where + ": its text lies outside " + FileOf(".jdt"));
        message.damaged = true;
        text.clear();
      }
      FillMessage(header, subfields, text, message);
      if (message.damaged)
        message.body.clear();
      messages.push_back(std::move(message));
    }
  }
  return true;
}

bool JamArea::Post(const EchoMessage& message, std::uint32_t& number) {
  m_Error.clear();
  const std::string headerPath = FileOf(".jhr");
  Descriptor headers(::open(headerPath.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
  struct stat st;
  if (headers.Get() < 0 || ::fstat(headers.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    AddError("cannot open the JAM base " + headerPath + ": " + std::strerror(errno));
    return false;
  }
  if (!LockFirstByte(headers.Get(), F_WRLCK)) {
    AddError("the JAM base " + headerPath + " stays locked by another program");
    return false;
  }

  // Under the lock. A new base gets its fixed header with the first message, in the last step.
  const std::int64_t originalHeaderSize = SizeOf(headers.Get());
  const bool newBase = originalHeaderSize == 0;
  std::int64_t headerSize = originalHeaderSize;
  JamFixedHeader fixed;
  std::uint8_t fixedBytes[JamFixedHeader::kSize];
  if (newBase) {
    fixed.dateCreated = JamDate(std::tm{});
    headerSize = JamFixedHeader::kSize;
  } else if (!ftn_io::ReadAllAt(headers.Get(), fixedBytes, sizeof fixedBytes, 0) ||
             !JamFixedHeader::Decode(fixedBytes, fixed)) {
    AddError(headerPath + " is no JAM header file; nothing posted");
    return false;
  }

  Descriptor texts(::open(FileOf(".jdt").c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
  Descriptor index(::open(FileOf(".jdx").c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
  if (texts.Get() < 0 || index.Get() < 0) {
    AddError("cannot open the JAM base's text or index file beside " + headerPath);
    return false;
  }
  const std::int64_t textSize = SizeOf(texts.Get());
  const std::int64_t indexSize = SizeOf(index.Get());
  if (textSize < 0 || indexSize < 0 || indexSize % JamIndexRecord::kSize != 0) {
    AddError(FileOf(".jdx") + " ends in a partial record; nothing posted");
    return false;
  }
  const std::uint64_t next = static_cast<std::uint64_t>(fixed.baseMsgNum) +
                             static_cast<std::uint64_t>(indexSize) / JamIndexRecord::kSize;
  JamPost post = BuildPost(message);
  const std::string subfields = EncodeJamSubfields(post.subfields);
  if (next == 0) {
    AddError(headerPath + " numbers its messages from 0; nothing posted");
    return false;
  }
  if (next > 0xFFFFFFFFu || textSize + post.text.size() > 0xFFFFFFFFu ||
      headerSize + JamMessageHeader::kSize + subfields.size() > 0xFFFFFFFFu) {
    AddError("the JAM base " + headerPath + " is full");
    return false;
  }

  JamMessageHeader header;
  header.subfieldLen = static_cast<std::uint32_t>(subfields.size());
  header.msgIdCrc = post.msgIdCrc;
  header.replyCrc = post.replyCrc;
  header.dateWritten = JamDate(message.written);
  header.messageNumber = static_cast<std::uint32_t>(next);
  header.attribute = kJamLocal | kJamTypeEcho;  // not Sent: the tosser exports it
  header.offset = static_cast<std::uint32_t>(textSize);
  header.txtLen = static_cast<std::uint32_t>(post.text.size());
  std::string headerRecord(JamMessageHeader::kSize, '\0');
  header.Encode(reinterpret_cast<std::uint8_t*>(headerRecord.data()));
  headerRecord += subfields;

  std::uint8_t indexRecord[JamIndexRecord::kSize];
  PutUint32(indexRecord, JamCrc(std::string_view(message.to).substr(0, kMaxNameBytes)));
  PutUint32(indexRecord + 4, static_cast<std::uint32_t>(headerSize));

  fixed.activeMsgs += 1;
  fixed.modCounter += 1;
  std::uint8_t newFixed[JamFixedHeader::kSize];
  fixed.Encode(newFixed);
  if (!newBase)
    std::memcpy(newFixed + 24, fixedBytes + 24, JamFixedHeader::kSize - 24);  // reserved bytes

  const bool written =
      ftn_io::WriteAllAt(texts.Get(), post.text.data(), post.text.size(), textSize) &&
      ftn_io::WriteAllAt(headers.Get(), headerRecord.data(), headerRecord.size(), headerSize) &&
      ftn_io::WriteAllAt(index.Get(), indexRecord, sizeof indexRecord, indexSize) &&
      (newBase ? ftn_io::WriteAllAt(headers.Get(), newFixed, sizeof newFixed, 0)
               : ftn_io::WriteAllAt(headers.Get(), newFixed + 8, 8, 8));
  if (!written) {
    // Back to the lengths before: no tosser ever finds a part of this message.
    ::ftruncate(index.Get(), indexSize);
    ::ftruncate(headers.Get(), originalHeaderSize);
    ::ftruncate(texts.Get(), textSize);
    if (!newBase)
      ftn_io::WriteAllAt(headers.Get(), fixedBytes + 8, 8, 8);
    AddError("cannot write the message into the JAM base " + headerPath);
    return false;
  }
  if (newBase)
    Descriptor(::open(FileOf(".jlr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  number = static_cast<std::uint32_t>(next);
  return true;
}
