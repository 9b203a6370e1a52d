// Eight nodes at once: eight door processes, each call a new caller writing a oneliner, while the
// sysop compacts the user file in the editor again and again and /MAINT stores the league's
// packets that keep arriving (a call's start collects them too). Nothing may be lost or doubled,
// and every oneliner's writer must be the user who wrote it, however the compactions renumbered
// the users in between.
//
// Run by scripts/test on its own, printing its counts.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/door/league_fixtures.h"

namespace doortest {
namespace {

namespace keys = testkit::keys;
using testkit::Millis;

constexpr int kNodes = 8;
constexpr int kCallsPerNode = 25;
constexpr int kLeavingUsers = 200;  // more than the editor can remove while the doors run
constexpr const char* kLeaving = "Leaving User ";

std::string CallerName(int node, int call) {
  return "Node " + std::to_string(node) + " Caller " + std::to_string(call);
}

std::string OnelinerOf(const std::string& name) {
  return "Hello from " + name;
}

class ManyNodesTest : public testing::Test {
 protected:
  ManyNodesTest() {
    std::vector<User> users = {{"Quillboard", "Quillboard"}};
    for (int i = 0; i < kLeavingUsers; ++i) {
      users.push_back({kLeaving + std::to_string(i), "", testkit::kNewUserRights, 0});
    }
    users.push_back({"Sam Sysop", "Sam", testkit::kAllRights, 7});
    m_Bbs.Write("QuilUser.Dbf", UserFile(users));
    m_Bbs.SetConfig("ONELINEFOREGROUNDCOLOUR cyan\r\n");
    m_Bbs.UsePipes();
  }

  // One node: calls one after the other, each by a new caller who writes one oneliner.
  void RunNode(int node) {
    const std::string drop = "Node" + std::to_string(node) + ".Sys";
    for (int call = 0; call < kCallsPerNode; ++call) {
      Caller caller;
      caller.name = CallerName(node, call);
      caller.alias = "";
      m_Bbs.Write(drop, Door32Sys(caller));
      auto run =
          m_Bbs.StartWithArgs({"/D", m_Bbs.dir().File(drop), "/N", std::to_string(node + 1)});
      if (!run) {
        return;
      }
      const bool ok = Expect(run->WaitForText(kMenuPrompt)) && run->Send("y") &&
                      Expect(run->WaitForText("Enter your Oneliner below")) &&
                      run->Send(OnelinerOf(caller.name) + "\r") && Expect(run->ExitsWith(10));
      if (!ok) {
        return;
      }
      ++m_Calls;
    }
  }

  static bool Expect(const testing::AssertionResult& result) {
    EXPECT_TRUE(result);
    return result;
  }

  // One editor session that removes the first user after the door's own and compacts the file
  // at its end; the name of the user removed, empty when the session failed.
  std::string CompactInTheEditor() {
    testkit::ProgramOptions options;
    options.program = testkit::BuiltProgram("quillboard-editor");
    options.working_dir = m_Bbs.dir().Path().string();
    options.env = {"LC_ALL=C.UTF-8", "TERM=xterm"};
    std::string error;
    auto run = testkit::ProgramRun::Start(options, &error);
    if (!run) {
      ADD_FAILURE() << error;
      return "";
    }
    if (!Expect(run->WaitForText("9 - Exit")) || !run->Key("2") ||
        !Expect(run->WaitForText("Quillboard")) || !run->Key("]") ||
        !Expect(run->WaitForText(kLeaving))) {
      return "";
    }
    std::string name;
    for (int row = 1; row <= testkit::VtermScreen::kRows && name.empty(); ++row) {
      const std::string text = run->Screen().RowText(row);
      const std::size_t at = text.find(kLeaving);
      if (at != std::string::npos) {
        name = text.substr(at, text.find_first_not_of("0123456789", at + 13) - at);
      }
    }
    run->Key(keys::kDelete);
    if (!Expect(run->WaitForText(" Deleted ")) || !run->Key(keys::kEscape) ||
        !Expect(run->WaitForText("9 - Exit"))) {
      return "";
    }
    run->Key("9");
    return Expect(run->ExitsWith(0, Millis(60000))) ? name : "";
  }

  // Two league packets (from Alpha and from Gamma), each by a writer of its own, dropped into
  // the netmail folder under numbers nobody holds (the doors number their own messages there).
  void DropPackets() {
    for (const auto& [from, slot] : {std::pair{&kAlpha, 0}, std::pair{&kGamma, 2}}) {
      const std::string writer = from->name + " Writer " + std::to_string(m_Packets.size());
      const Bytes message = MessageFrom(*from, PacketFrom(*from, slot, OnelinerOf(writer), writer));
      const std::string staged = m_Bbs.Netmail() + "/packet.part";
      ASSERT_TRUE(testkit::WriteBytes(staged, testkit::ToVector(message)));
      std::string name;
      int linked;
      do {
        name = std::to_string(++m_Number) + ".msg";
        linked = link(staged.c_str(), (m_Bbs.Netmail() + "/" + name).c_str());
      } while (linked != 0 && errno == EEXIST);
      // A door's start or /MAINT may claim the message at once: the link tells it was dropped.
      ASSERT_EQ(linked, 0) << name << ": " << std::strerror(errno);
      unlink(staged.c_str());
      m_Dropped[name] = message;
      m_Packets.push_back(writer);
    }
  }

  bool Maintenance() {
    auto run = m_Bbs.StartMode("/MAINT");
    return run && Expect(run->ExitsWith(10));
  }

  LeagueBbs m_Bbs;
  std::atomic<int> m_Calls{0};
  std::vector<std::string> m_Packets;  // the writers of the packets dropped
  // Their message files. A door may give an outgoing message the number of one processed and
  // removed.
  std::map<std::string, Bytes> m_Dropped;
  int m_Number = 90000;
};

TEST_F(ManyNodesTest, EightDoorsAndTheEditorLoseAndDoubleNothing) {
  std::vector<std::thread> nodes;
  std::atomic<int> running{kNodes};
  for (int node = 0; node < kNodes; ++node) {
    nodes.emplace_back([this, node, &running] {
      RunNode(node);
      --running;
    });
  }
  std::vector<std::string> removed;
  int maintenance = 0;
  while (running > 0) {
    const std::string name = CompactInTheEditor();
    if (name.empty()) {
      break;
    }
    removed.push_back(name);
    DropPackets();
    if (!Maintenance()) {
      break;
    }
    ++maintenance;
  }
  for (std::thread& node : nodes) {
    node.join();
  }
  // What arrived after the calls' last collection.
  ASSERT_TRUE(Maintenance());
  ++maintenance;
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(m_Calls, kNodes * kCallsPerNode);
  ASSERT_GT(removed.size(), 0u) << "the doors ended before the first compaction";

  const Bytes userFile = m_Bbs.Read("QuilUser.Dbf");
  std::map<std::string, int> seen;
  std::map<std::string, int> messages;
  for (int i = 0; i < UserCount(userFile); ++i) {
    const testkit::StoredUser user = ReadUser(userFile, i);
    ASSERT_TRUE(user.crcOk) << i;
    ++seen[user.name];
    messages[user.name] = user.messages;
  }
  for (const std::string& name : removed) {
    EXPECT_EQ(seen.count(name), 0u) << name;
  }
  for (int i = static_cast<int>(removed.size()); i < kLeavingUsers; ++i) {
    EXPECT_EQ(seen[kLeaving + std::to_string(i)], 1) << i;
  }
  EXPECT_EQ(seen["Quillboard"], 1);
  EXPECT_EQ(messages["Sam Sysop"], 7);
  for (int node = 0; node < kNodes; ++node) {
    for (int call = 0; call < kCallsPerNode; ++call) {
      const std::string name = CallerName(node, call);
      EXPECT_EQ(seen[name], 1) << name;
      EXPECT_EQ(messages[name], 1) << name;
    }
  }

  for (const std::string& writer : m_Packets) {
    EXPECT_EQ(seen[writer], 1) << writer;
    EXPECT_EQ(messages[writer], 1) << writer;
  }
  for (const std::string& name : m_Bbs.MessageNames()) {
    const auto packet = m_Dropped.find(name);
    EXPECT_FALSE(packet != m_Dropped.end() && m_Bbs.ReadMessage(name) == packet->second)
        << name << " was left in the netmail folder";
  }

  const DataFile wall = m_Bbs.Data();
  EXPECT_EQ(wall.TotalMessages(0), kNodes * kCallsPerNode + static_cast<int>(m_Packets.size()));
  std::set<std::string> texts;
  for (int slot = 0; slot < static_cast<int>(DataFile::kSlots); ++slot) {
    const std::string text = wall.Text(slot);
    EXPECT_TRUE(texts.insert(text).second) << "slot " << slot << " doubles " << text;
    const std::string writer = ReadUser(userFile, wall.Writer(slot)).name;
    EXPECT_EQ(OnelinerOf(writer), text) << "the writer of slot " << slot;
  }
  std::printf(
      "many-nodes test: %d nodes, %d calls by new callers, %zu editor compactions and %d /MAINT "
      "runs meanwhile, %zu league packets; %d users, nothing lost or doubled, every writer "
      "right\n",
      kNodes, m_Calls.load(), removed.size(), maintenance, m_Packets.size(), UserCount(userFile));
}

}  // namespace
}  // namespace doortest
