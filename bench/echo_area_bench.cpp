// The echomail wall's read of what is new: the 1,000 messages above the last-read number of an
// area of 100,000, beside the same 1,000 messages read from an area that holds only them (the
// same numbers and bytes), for a JAM base and for a folder of *.msg files. The last-read number
// makes the first cost about what the second does, whatever the area's size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/beside_baseline.h"
#include "ftn/echo_area.h"
#include "ftn/jam_base.h"
#include "tests/support/league_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr std::uint32_t kArea = 100000;
constexpr std::uint32_t kNew = 1000;

std::string Text(std::uint32_t number) {
  return "Author: Writer " + std::to_string(number % 97) + "\rSource: BBS " +
         std::to_string(number % 13) + "\rOneliner: post number " + std::to_string(number) +
         " of the area\r--- x\r * Origin: a BBS (21:1/" + std::to_string(number % 300) +
         ")\rSEEN-BY: 1/100 200\r\x01PATH: 1/200\r";
}

// A JAM base whose messages are numbered first .. last, as a tosser leaves it.
void WriteJamBase(const std::string& base, std::uint32_t first, std::uint32_t last) {
  JamFixedHeader fixed;
  fixed.baseMsgNum = first;
  fixed.activeMsgs = last - first + 1;
  fixed.modCounter = fixed.activeMsgs;
  std::string headers(JamFixedHeader::kSize, '\0');
  fixed.Encode(reinterpret_cast<std::uint8_t*>(headers.data()));
  std::string index, texts;
  for (std::uint32_t number = first; number <= last; ++number) {
    const std::string text = Text(number);
    const std::string subfields =
        EncodeJamSubfields({{kJamSenderName, 0, "Writer"},
                            {kJamReceiverName, 0, "IBBS1LINE"},
                            {kJamSubject, 0, "InterBBS Oneliner"},
                            {kJamMsgId, 0, "21:1/200 " + std::to_string(number)},
                            {kJamFtsKludge, 0, "CHRS: CP437 2"}});
    JamMessageHeader header;
    header.subfieldLen = static_cast<std::uint32_t>(subfields.size());
    header.messageNumber = number;
    header.attribute = kJamTypeEcho | kJamSent;
    header.offset = static_cast<std::uint32_t>(texts.size());
    header.txtLen = static_cast<std::uint32_t>(text.size());
    std::uint8_t record[8];
    const std::uint32_t at = static_cast<std::uint32_t>(headers.size());
    for (int i = 0; i < 4; ++i) {
      record[i] = static_cast<std::uint8_t>(JamCrc("IBBS1LINE") >> (8 * i));
      record[4 + i] = static_cast<std::uint8_t>(at >> (8 * i));
    }
    index.append(reinterpret_cast<const char*>(record), 8);
    std::string head(JamMessageHeader::kSize, '\0');
    header.Encode(reinterpret_cast<std::uint8_t*>(head.data()));
    headers += head + subfields;
    texts += text;
  }
  bench::WriteSynced(base + ".jhr", headers);
  bench::WriteSynced(base + ".jdx", index);
  bench::WriteSynced(base + ".jdt", texts);
}

// A folder of N.msg files numbered first .. last (1.msg is the tosser's).
void WriteFolder(const std::string& folder, std::uint32_t first, std::uint32_t last) {
  std::filesystem::create_directories(folder);
  testkit::NetmailMessage message;
  message.from = "Writer";
  message.to = "IBBS1LINE";
  message.subject = "InterBBS Oneliner";
  message.attribute = 0x0008;
  for (std::uint32_t number = first; number <= last; ++number) {
    message.text = "\x01MSGID: 21:1/200 " + std::to_string(number) + "\r" + Text(number);
    const std::string bytes = testkit::NetmailBytes(message);
    std::FILE* file = std::fopen((folder + "/" + std::to_string(number) + ".msg").c_str(), "wb");
    if (file) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
  }
}

double TimedRead(EchoArea& area, std::uint32_t after, bool& whole) {
  std::vector<EchoMessage> messages;
  const auto start = std::chrono::steady_clock::now();
  const bool read = area.ReadAfter(after, kNew, messages);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  whole = read && messages.size() == kNew && messages.front().number == after + 1 &&
          messages.back().number == after + kNew && area.Error().empty();
  return seconds;
}

void BM_NewPosts(benchmark::State& state, EchoAreaKind kind) {
  testkit::ScratchDir dir;
  const bool jam = kind == EchoAreaKind::Jam;
  // Both areas end with the same kNew messages; after is the number before them.
  const std::uint32_t first = jam ? 1 : 2;
  const std::uint32_t last = first + kArea - 1;
  const std::uint32_t after = last - kNew;
  const std::string large = dir.File("large"), small = dir.File("small");
  if (jam) {
    WriteJamBase(large, first, last);
    WriteJamBase(small, after + 1, last);
  } else {
    WriteFolder(large, first, last);
    WriteFolder(small, after + 1, last);
  }
  bench::SettleDisk(dir.Path().string());
  std::unique_ptr<EchoArea> largeArea = OpenEchoArea(kind, large);
  std::unique_ptr<EchoArea> smallArea = OpenEchoArea(kind, small);

  std::vector<double> figure, baseline;
  for (auto _ : state) {
    bool whole = false, plainWhole = false;
    const double seconds = TimedRead(*largeArea, after, whole);
    const double plain = TimedRead(*smallArea, after, plainWhole);
    if (!whole || !plainWhole) {
      state.SkipWithError("the 1,000 new posts were not read whole");
      break;
    }
    state.SetIterationTime(seconds);
    figure.push_back(seconds);
    baseline.push_back(plain);
  }
  bench::ReportBeside(state, figure, baseline,
                      "in this process: the same read of an area holding only the new posts");
}

}  // namespace

BENCHMARK_CAPTURE(BM_NewPosts, jam_1000_new_of_100000, EchoAreaKind::Jam)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NewPosts, msg_folder_1000_new_of_100000, EchoAreaKind::StoredMessages)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
