#include "door/echomail/echo_wall.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "datastore/data_store_lock.h"
#include "door/echomail/echo_post.h"
#include "door/wall/echo_store.h"

namespace {

constexpr const char* kTearLine = "--- QUILLBOARD v2.00";
constexpr std::size_t kOriginLineLength = 79;

std::string Number(std::uint32_t n) {
  return std::to_string(n);
}

}  // namespace

EchoCollection CollectEchoPosts(DoorCall& call, EchoArea& area, const EchoConfig& config,
                                const WallLog& log, int maxBatches) {
  EchoCollection result;
  // One lock for the whole collection, so that two nodes never read the same posts.
  DataStoreLock lock(call.UserDataFile.FileName());
  EchoState state;
  if (!LoadEchoState(call, lock, state, log)) {
    return result;
  }
  const std::uint32_t key = AreaKey(config.kindName, config.area);
  bool changed = false;
  if (state.areaKey != key) {
    if (state.lastRead != 0) {
      WriteWallLog(log, "Echo area " + config.area +
                            " is not the one read before: read from its "
                            "first message");
    }
    state.areaKey = key;
    state.lastRead = 0;
    changed = true;
  }
  // One table of the writers' names for the whole collection.
  UserNameIndex writers(call.UserDataFile);
  EchoReadRules rules;
  rules.lineLength = static_cast<std::size_t>(call.Settings.ONELINERLENGTH);
  rules.defaultColour = static_cast<std::int16_t>(call.Settings.ONELINEFOREGROUNDCOLOUR.Fixed);
  rules.ownAddress = config.normalAddress;
  for (int batch = 0;; ++batch) {
    if (maxBatches > 0 && batch == maxBatches) {
      return result;
    }
    std::vector<EchoMessage> messages;
    if (!area.ReadAfter(state.lastRead, kEchoBatch, messages)) {
      WriteWallLog(log, "Error: Can not read echo area " + config.area + " - " + area.Error());
      return result;
    }
    // One line for each message the area could not read whole.
    const std::string& faults = area.Error();
    for (std::size_t start = 0; start < faults.size();) {
      const std::size_t end = std::min(faults.find('\n', start), faults.size());
      if (end > start) {
        WriteWallLog(
            log, "Warning: Echo area " + config.area + " - " + faults.substr(start, end - start));
      }
      start = end + 1;
    }
    if (messages.empty() && !changed) {
      break;
    }
    std::vector<EchoWallPost> posts;
    std::vector<std::string> batchMsgids;
    std::uint32_t last = state.lastRead;
    for (const EchoMessage& message : messages) {
      last = message.number > last ? message.number : last;
      const std::string where = "Warning: Echomail message " + Number(message.number);
      if (message.damaged) {
        WriteWallLog(log, where + " skipped - too large or damaged to read");
        ++result.skipped;
        continue;
      }
      EchoPostReading reading = ReadEchoPost(message, rules);
      if (reading.verdict == EchoPostVerdict::OwnPost) {
        continue;
      }
      if (reading.verdict != EchoPostVerdict::Taken) {
        WriteWallLog(log, where + " skipped - " + EchoVerdictText(reading.verdict));
        ++result.skipped;
        continue;
      }
      const std::string& msgid = reading.post.msgid;
      bool seen = !msgid.empty() && state.HasMsgid(msgid);
      for (const std::string& other : batchMsgids) {
        seen = seen || (!msgid.empty() && other == msgid);
      }
      if (seen) {
        WriteWallLog(log, where + " skipped - MSGID " + msgid + " already stored");
        ++result.skipped;
        continue;
      }
      if (reading.droppedLines > 0) {
        WriteWallLog(log, where + ": only its first " + std::to_string(kMaxEchoPostLines) +
                              " lines stored, " + std::to_string(reading.droppedLines) +
                              " dropped");
      }
      WriteWallLog(log, "Processing echomail oneliner (message " + Number(message.number) + " by " +
                            reading.post.author + " at " + reading.post.source + ")");
      if (!msgid.empty()) {
        batchMsgids.push_back(msgid);
      }
      posts.push_back(std::move(reading.post));
    }
    if (!StoreEchoPosts(call, lock, state, writers, posts, last, log)) {
      // Nothing of the batch is stored or read: the next run takes it again.
      return result;
    }
    result.stored += static_cast<int>(posts.size());
    changed = false;
    if (messages.size() < kEchoBatch) {
      break;
    }
  }
  result.read = true;
  return result;
}

EchoMessage BuildEchoPost(const EchoConfig& config, const std::string& writer,
                          const std::string& source, const char* text, std::int16_t colour,
                          std::time_t now, std::uint32_t serial) {
  EchoMessage message;
  message.from = writer;
  message.to = kEchoPostTo;
  message.subject = kEchoPostSubject;
  localtime_r(&now, &message.written);
  char msgid[64];
  std::snprintf(msgid, sizeof msgid, "MSGID: %s %08x", config.normalAddress.c_str(), serial);
  message.kludges = {msgid, "CHRS: CP437 2"};
  char code[8];
  std::snprintf(code, sizeof code, "|%02d", colour >= 0 && colour <= 15 ? colour : 7);
  message.body = "Author: " + writer + "\r";
  message.body += "Source: " + source + "\r";
  message.body += std::string("Oneliner: ") + code + text + "\r";
  message.body += std::string(kTearLine) + "\r";
  const std::string tail = " (" + config.normalAddress + ")";
  std::string origin = " * Origin: " + (config.origin.empty() ? source : config.origin);
  if (origin.size() + tail.size() > kOriginLineLength) {
    origin.resize(kOriginLineLength - tail.size());
  }
  message.body += origin + tail + "\r";
  message.local = true;
  message.sent = false;
  return message;
}

bool PostEchoOneliner(EchoArea& area, const EchoConfig& config, const std::string& writer,
                      const std::string& source, const char* text, std::int16_t colour,
                      const WallLog& log) {
  if (source.empty()) {
    WriteWallLog(log,
                 "Error: Echomail oneliner not posted - no BBS name (set ECHOSOURCE in "
                 "Echomail.Cfg, or BBSNAME)");
    return false;
  }
  // A serial that differs between the posts of one second and between nodes.
  std::random_device random;
  const std::time_t now = std::time(nullptr);
  const std::uint32_t serial =
      static_cast<std::uint32_t>(now) ^ (static_cast<std::uint32_t>(random()) & 0xFFFFu);
  const EchoMessage message = BuildEchoPost(config, writer, source, text, colour, now, serial);
  std::uint32_t number = 0;
  if (!area.Post(message, number)) {
    WriteWallLog(log,
                 "Error: Echomail oneliner not posted to " + config.area + " - " + area.Error());
    return false;
  }
  WriteWallLog(
      log, "Echomail oneliner posted to " + config.area + " as message " + std::to_string(number));
  return true;
}
