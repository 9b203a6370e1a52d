#include "datastore/echo_state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/file_names.h"
#include "datastore/crc32.h"
#include "datastore/little_endian.h"

namespace {

constexpr char kMark[8] = {'Q', 'u', 'i', 'l', 'E', 'c', 'h', 'o'};
constexpr std::uint16_t kRevision = 1;

void PutUint64(std::uint8_t* out, std::uint64_t value) {
  PutUint32(out, static_cast<std::uint32_t>(value));
  PutUint32(out + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t GetUint64(const std::uint8_t* in) {
  return GetUint32(in) | (static_cast<std::uint64_t>(GetUint32(in + 4)) << 32);
}

}  // namespace

std::string EchoState::SourceName(std::int16_t bbs) const {
  for (const EchoSource& source : sources) {
    if (source.bbs == bbs) {
      return source.name;
    }
  }
  return std::string();
}

bool EchoState::HasMsgid(std::string_view msgid) const {
  const std::uint64_t hash = MsgidHash(msgid);
  return std::find(msgids.begin(), msgids.end(), hash) != msgids.end();
}

void EchoState::RememberMsgid(std::string_view msgid) {
  msgids.push_back(MsgidHash(msgid));
  if (static_cast<int>(msgids.size()) > kMaxMsgids) {
    msgids.erase(msgids.begin(), msgids.end() - kMaxMsgids);
  }
}

std::uint64_t MsgidHash(std::string_view msgid) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : msgid) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::uint32_t AreaKey(std::string_view kind, std::string_view path) {
  std::string text(kind);
  text += ':';
  text += path;
  return Crc32(text.data(), text.size());
}

std::vector<std::uint8_t> EncodeEchoState(const EchoState& state) {
  const int sources = std::min<int>(static_cast<int>(state.sources.size()), EchoState::kMaxSources);
  const int msgids = std::min<int>(static_cast<int>(state.msgids.size()), EchoState::kMaxMsgids);
  std::vector<std::uint8_t> bytes(kEchoStateHeaderSize + kEchoSourceRecordSize * sources +
                                  kEchoMsgidRecordSize * msgids);
  std::uint8_t* out = bytes.data();
  std::memcpy(out, kMark, sizeof kMark);
  PutUint16(out + 8, kRevision);
  PutUint16(out + 10, static_cast<std::uint16_t>(sources));
  PutUint16(out + 12, static_cast<std::uint16_t>(msgids));
  PutUint32(out + 16, state.lastRead);
  PutUint32(out + 20, state.areaKey);
  PutUint32(out + 28, Crc32(out, 28));
  out += kEchoStateHeaderSize;
  for (int i = 0; i < sources; ++i, out += kEchoSourceRecordSize) {
    const EchoSource& source = state.sources[static_cast<std::size_t>(i)];
    PutInt16(out, source.bbs);
    std::memcpy(out + 2, source.name.data(),
                std::min<std::size_t>(source.name.size(), EchoState::kMaxSourceName));
    PutUint32(out + 44, Crc32(out, 44));
  }
  const std::size_t firstMsgid = state.msgids.size() - static_cast<std::size_t>(msgids);
  for (int i = 0; i < msgids; ++i, out += kEchoMsgidRecordSize) {
    PutUint64(out, state.msgids[firstMsgid + static_cast<std::size_t>(i)]);
    PutUint32(out + 8, Crc32(out, 8));
  }
  return bytes;
}

EchoStateRead DecodeEchoState(const std::vector<std::uint8_t>& bytes, EchoState& state,
                              int& dropped) {
  state = EchoState();
  dropped = 0;
  if (bytes.size() < static_cast<std::size_t>(kEchoStateHeaderSize)) {
    return EchoStateRead::Damaged;
  }
  const std::uint8_t* in = bytes.data();
  const int sources = GetUint16(in + 10);
  const int msgids = GetUint16(in + 12);
  const std::size_t size = static_cast<std::size_t>(kEchoStateHeaderSize) +
                           static_cast<std::size_t>(kEchoSourceRecordSize) * sources +
                           static_cast<std::size_t>(kEchoMsgidRecordSize) * msgids;
  if (std::memcmp(in, kMark, sizeof kMark) != 0 || GetUint16(in + 8) != kRevision ||
      GetUint32(in + 28) != Crc32(in, 28) || sources > EchoState::kMaxSources ||
      msgids > EchoState::kMaxMsgids || bytes.size() != size) {
    return EchoStateRead::Damaged;
  }
  state.lastRead = GetUint32(in + 16);
  state.areaKey = GetUint32(in + 20);
  in += kEchoStateHeaderSize;
  for (int i = 0; i < sources; ++i, in += kEchoSourceRecordSize) {
    const std::int16_t bbs = GetInt16(in);
    const bool taken = !state.SourceName(bbs).empty();
    if (GetUint32(in + 44) != Crc32(in, 44) || bbs < kFirstEchoBbs || taken || in[2] == 0) {
      ++dropped;
      continue;
    }
    const char* name = reinterpret_cast<const char*>(in + 2);
    state.sources.push_back({bbs, std::string(name, strnlen(name, EchoState::kMaxSourceName))});
  }
  for (int i = 0; i < msgids; ++i, in += kEchoMsgidRecordSize) {
    if (GetUint32(in + 8) != Crc32(in, 8)) {
      ++dropped;
      continue;
    }
    state.msgids.push_back(GetUint64(in));
  }
  return EchoStateRead::Read;
}

EchoStateRead ReadEchoStateFile(const std::string& fileName, EchoState& state, int& dropped) {
  state = EchoState();
  dropped = 0;
  const std::string name = ResolveFileName(fileName);
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) {
    return errno == ENOENT ? EchoStateRead::Missing : EchoStateRead::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    return EchoStateRead::Unreadable;
  }
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return EchoStateRead::Unreadable;
  }
  // Bounded by the largest file the layout allows: anything longer is damaged anyway.
  const std::size_t limit = kEchoStateHeaderSize + kEchoSourceRecordSize * EchoState::kMaxSources +
                            kEchoMsgidRecordSize * EchoState::kMaxMsgids + 1;
  std::vector<std::uint8_t> bytes(limit);
  std::size_t have = 0;
  while (have < limit) {
    const ssize_t n = ::read(fd, bytes.data() + have, limit - have);
    if (n < 0) {
      ::close(fd);
      return EchoStateRead::Unreadable;
    }
    if (n == 0) {
      break;
    }
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(have);
  return DecodeEchoState(bytes, state, dropped);
}

bool WriteEchoStateFile(const std::string& fileName, const EchoState& state,
                        const std::string& modeOf) {
  const std::vector<std::uint8_t> bytes = EncodeEchoState(state);
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    return false;
  }
  struct stat st;
  if (!modeOf.empty() && ::stat(modeOf.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}
