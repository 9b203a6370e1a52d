// Hundreds of calls of the door by hostile callers, in stdio mode on a pseudo-terminal and on a
// socket, and on a socket given with /SOCKET: random bytes, telnet commands, half escape
// sequences, floods of 0xFF, 10,000-byte lines, and the line dropped at random moments. Every
// call must end by itself or on the drop, with a documented status, nothing on standard error
// and no 0xFF sent, and leave whole data files behind.
//
// The seed is fixed and printed; QUILLBOARD_HOSTILE_SEED and QUILLBOARD_HOSTILE_CALLS replay a
// run or make it longer. By default a slow machine makes fewer calls: no new call starts after
// 25 seconds; a number of calls asked for is made in full.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>

#include "tests/door/door_fixtures.h"

namespace doortest {
namespace {

using Random = std::mt19937;

unsigned Setting(const char* name, unsigned otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0'
             ? static_cast<unsigned>(std::strtoul(value, nullptr, 10))
             : otherwise;
}

int Pick(Random& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

std::string RandomBytes(Random& random, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += static_cast<char>(Pick(random, 0, 255));
  }
  return bytes;
}

std::string Printable(Random& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += static_cast<char>(Pick(random, 32, 126));
  }
  return text;
}

// Telnet commands, whole and cut short: options offered and refused, sub-negotiations with and
// without their end, a doubled 0xFF.
std::string TelnetCommands(Random& random) {
  std::string bytes;
  for (int i = Pick(random, 1, 6); i > 0; --i) {
    switch (Pick(random, 0, 3)) {
      case 0:
        bytes += {'\xff', static_cast<char>(Pick(random, 251, 254)),
                  static_cast<char>(Pick(random, 0, 255))};
        break;
      case 1:
        bytes += "\xff\xfa" + RandomBytes(random, Pick(random, 0, 40)) + "\xff\xf0";
        break;
      case 2:
        bytes += "\xff\xfa\x18" + Printable(random, Pick(random, 0, 60));  // never ended
        break;
      default:
        bytes += {'\xff', static_cast<char>(Pick(random, 240, 255))};
        break;
    }
  }
  return bytes;
}

// Escape sequences cut short or stretched, each followed by whatever comes next.
std::string HalfEscapes(Random& random) {
  static const char* const kStarts[] = {"\x1b",     "\x1b[",     "\x1b[1;",
                                        "\x1bO",    "\x1b[2",    "\x1b[99999999999999999999",
                                        "\x1b[1;5", "\x1b\x1b[", "\x1b[?25"};
  std::string bytes;
  for (int i = Pick(random, 1, 8); i > 0; --i) {
    bytes += kStarts[Pick(random, 0, static_cast<int>(std::size(kStarts)) - 1)];
    if (Pick(random, 0, 1) == 0) {
      bytes += RandomBytes(random, 1);
    }
  }
  return bytes;
}

// Keys the menu and its screens answer to, so the calls get beyond the menu.
std::string MenuKeys(Random& random) {
  static const char* const kKeys[] = {"y", "w", "b", "t", "v",  "?",  "r",      "e",
                                      "d", "p", "1", "5", "21", "\r", "\x1b[C", "\x1b[D"};
  std::string bytes;
  for (int i = Pick(random, 1, 6); i > 0; --i) {
    bytes += kKeys[Pick(random, 0, static_cast<int>(std::size(kKeys)) - 1)];
  }
  return bytes;
}

// One piece of what a hostile caller sends.
std::string Chunk(Random& random) {
  switch (Pick(random, 0, 6)) {
    case 0:
      return RandomBytes(random, Pick(random, 1, 400));
    case 1:
      return TelnetCommands(random);
    case 2:
      return HalfEscapes(random);
    case 3:
      return std::string(static_cast<std::size_t>(Pick(random, 500, 5000)), '\xff');
    case 4:  // a line of 10,000 characters, into the oneliner field when the menu takes the y
      return "y" + Printable(random, 10000) + "\r";
    default:
      return MenuKeys(random);
  }
}

// Whole data files: revision 2 headers, the right lengths, every user record's CRC right. Until
// a call has got far enough to make them, there are none.
testing::AssertionResult DataFilesAreWhole(Bbs& bbs) {
  if (!bbs.dir().Exists("QuilData.Dbf") && !bbs.dir().Exists("QuilUser.Dbf")) {
    return testing::AssertionSuccess();
  }
  const Bytes data = bbs.Read("QuilData.Dbf");
  const Bytes users = bbs.Read("QuilUser.Dbf");
  if (data.size() != DataFile::kSize ||
      data.substr(0, 83) != RevisionHeader(" Quillboard Data File - Revision 2 ", 2)) {
    return testing::AssertionFailure() << "QuilData.Dbf is not whole (" << data.size() << " bytes)";
  }
  const std::int32_t count = UserCount(users);
  if (count < 1 || users.size() != 87 + 114 * static_cast<std::size_t>(count) ||
      users.substr(0, 83) != RevisionHeader(" QUILLBOARD User File - Revision 2 ", 2)) {
    return testing::AssertionFailure()
           << "QuilUser.Dbf is not whole (" << users.size() << " bytes, " << count << " users)";
  }
  for (int i = 0; i < count; ++i) {
    if (!ReadUser(users, i).crcOk) {
      return testing::AssertionFailure() << "user record " << i << " fails its CRC";
    }
  }
  return testing::AssertionSuccess();
}

// How the BBS hands the caller to the door.
enum class Line { kPty, kSocketAsStdio, kSocketOption };

struct Counts {
  int calls = 0, dropsWhileStarting = 0;
  std::map<Line, int> lines;
  long long bytes = 0;
  std::map<int, int> statuses;
};

// One call: the caller, the channel, what is sent and when the line drops all come from random.
void HostileCall(Bbs& bbs, Random& random, Line line, Counts& counts) {
  Caller caller;
  caller.security = Pick(random, 0, 3) == 0 ? 65535 : 100;  // the sysop's keys too
  caller.emulation = Pick(random, 0, 4) == 0 ? 2 : 1;
  bbs.SetCaller(caller);
  std::vector<std::string> args = {"/D", (bbs.dir() / "DOOR32.SYS").string(), "/BBSNAME",
                                   "The Test Board"};
  testkit::ProgramOptions options = bbs.DoorOptions(args);
  if (line == Line::kSocketOption) {
    options.channel = testkit::Channel::kSocket;
    options.args.insert(options.args.end(), {"/SOCKET", "3"});
  } else if (line == Line::kSocketAsStdio) {
    options.channel = testkit::Channel::kSocket;
    options.socket_is_stdio = true;
  } else {
    // Keys come before the door has made the terminal raw and after it has given it back.
    options.raw_terminal = true;
    options.stderr_apart = true;
    // The leak check at the end stops the door with ptrace; the hang-up signal of a drop that
    // comes just then (the call was ending by itself) can leave that check waiting for ever.
    // Socket calls, which get no signal, keep it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env.push_back(std::string("ASAN_OPTIONS=") +
                          (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
                          "detect_leaks=0");
  }
  options.key_pause = testkit::Millis(Pick(random, 0, 3) == 0 ? Pick(random, 1, 15) : 0);
  std::string error;
  auto run = testkit::ProgramRun::Start(options, &error);
  ASSERT_NE(run, nullptr) << error;

  // The line drops while the door starts, or after some chunks sent once the menu has come (or
  // at once, while it starts); a call may also end by itself first, on a key that leaves.
  const bool dropWhileStarting = Pick(random, 0, 5) == 0;
  const int chunks = dropWhileStarting ? 0 : Pick(random, 0, 8);
  if (dropWhileStarting) {
    ++counts.dropsWhileStarting;
  } else if (Pick(random, 0, 4) != 0) {
    ASSERT_TRUE(run->WaitForOutput(kMenuPrompt, 0));
  }
  for (int i = 0; i < chunks && !run->HasExited(); ++i) {
    const std::string chunk = Chunk(random);
    counts.bytes += static_cast<long long>(chunk.size());
    if (!run->Key(chunk)) {
      break;  // the door has gone or stopped reading; its end below tells which
    }
  }
  run->HangUp();
  const testkit::ExitStatus status = run->WaitForExit();
  ASSERT_FALSE(status.timed_out) << "the door hung\n" << run->Describe();
  // A terminal that hangs up before the kit has taken the line ends the door as it ends any
  // program: by SIGHUP, before a byte was written or a data file opened.
  const bool hungUpWhileStarting = status.signal == SIGHUP && run->Output().empty();
  ASSERT_TRUE(status.exited || hungUpWhileStarting)
      << "the door ended by signal " << status.signal << "\n"
      << run->Describe();
  const std::set<int> documented = {2, 3, 4, 10};
  EXPECT_TRUE(hungUpWhileStarting || documented.count(status.code) == 1)
      << "status " << status.code;
  EXPECT_EQ(run->Log(), "") << "on standard error";
  EXPECT_EQ(run->Output().find('\xff'), std::string::npos) << "0xFF sent to the caller";
  ASSERT_TRUE(DataFilesAreWhole(bbs));
  ++counts.calls;
  ++counts.lines[line];
  ++counts.statuses[status.exited ? status.code : -status.signal];
}

TEST(HostileCallers, EndCleanlyAndLeaveWholeFiles) {
  const unsigned seed = Setting("QUILLBOARD_HOSTILE_SEED", 14);
  const unsigned calls = Setting("QUILLBOARD_HOSTILE_CALLS", 300);
  std::printf("hostile callers: seed %u, %u calls (QUILLBOARD_HOSTILE_SEED, _CALLS replay)\n", seed,
              calls);
  const bool timed = std::getenv("QUILLBOARD_HOSTILE_CALLS") == nullptr;
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  Bbs bbs;
  Counts counts;
  for (unsigned call = 0; call < calls && (!timed || std::chrono::steady_clock::now() < stop);
       ++call) {
    SCOPED_TRACE("call " + std::to_string(call) + " of seed " + std::to_string(seed));
    std::seed_seq seeds{seed, call};
    Random random(seeds);
    HostileCall(bbs, random, static_cast<Line>(call % 3), counts);
    if (testing::Test::HasFailure()) {
      break;
    }
  }
  std::string statuses;
  for (const auto& [status, count] : counts.statuses) {
    statuses += " " + std::to_string(count) + " x " +
                (status < 0 ? "signal " + std::to_string(-status) : std::to_string(status));
  }
  std::printf(
      "hostile callers: %d calls (%d on a pty, %d on a socket as stdio, %d with /SOCKET), "
      "%d dropped while starting, %lld bytes sent; statuses:%s; %d oneliners stored\n",
      counts.calls, counts.lines[Line::kPty], counts.lines[Line::kSocketAsStdio],
      counts.lines[Line::kSocketOption], counts.dropsWhileStarting, counts.bytes, statuses.c_str(),
      bbs.Data().TotalMessages(0));
  EXPECT_TRUE(bbs.dir().Exists("QuilData.Dbf") && bbs.dir().Exists("QuilUser.Dbf"));
}

}  // namespace
}  // namespace doortest
