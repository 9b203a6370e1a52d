#include "datastore/echo_state_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::Crc32Of;

// Little-endian bytes typed out, independently of the codec.
std::string Le(std::uint64_t value, int size) {
  std::string out;
  for (int i = 0; i < size; ++i) {
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return out;
}

std::string WithCrc(const std::string& bytes) {
  return bytes + Le(Crc32Of(bytes), 4);
}

// One source "Demo BBS" as 1000, one MSGID hash 0x0102030405060708, last read 0x1234, area key
// 0xA1B2C3D4.
std::string Fixture() {
  std::string header = "QuilEcho";
  header += Le(1, 2) + Le(1, 2) + Le(1, 2) + Le(0, 2);
  header += Le(0x1234, 4) + Le(0xA1B2C3D4u, 4) + Le(0, 4);
  std::string source = Le(1000, 2) + "Demo BBS" + std::string(41 - 8, '\0') + std::string(1, '\0');
  std::string msgid = Le(0x0102030405060708ull, 8);
  return WithCrc(header) + WithCrc(source) + WithCrc(msgid);
}

EchoState FixtureState() {
  EchoState state;
  state.lastRead = 0x1234;
  state.areaKey = 0xA1B2C3D4u;
  state.sources.push_back({1000, "Demo BBS"});
  state.msgids.push_back(0x0102030405060708ull);
  return state;
}

TEST(EchoStateFile, EncodesTheHandBuiltLayoutByteForByte) {
  const std::vector<std::uint8_t> bytes = EncodeEchoState(FixtureState());
  const std::string fixture = Fixture();
  ASSERT_EQ(fixture.size(), 32u + 48u + 12u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), fixture);
}

TEST(EchoStateFile, DecodesTheHandBuiltLayout) {
  EchoState state;
  int dropped = -1;
  ASSERT_EQ(DecodeEchoState(testkit::ToVector(Fixture()), state, dropped), EchoStateRead::Read);
  EXPECT_EQ(state, FixtureState());
  EXPECT_EQ(dropped, 0);
}

TEST(EchoStateFile, ADamagedHeaderMakesTheFileUnusable) {
  struct Case {
    const char* what;
    std::size_t offset;
  };
  for (const Case& c : {Case{"mark", 0}, Case{"revision", 8}, Case{"source count", 10},
                        Case{"last read (the CRC no longer fits)", 16}, Case{"CRC", 29}}) {
    std::string bytes = Fixture();
    bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ 0x40);
    EchoState state;
    int dropped = 0;
    EXPECT_EQ(DecodeEchoState(testkit::ToVector(bytes), state, dropped), EchoStateRead::Damaged)
        << c.what;
    EXPECT_EQ(state, EchoState()) << c.what;
  }
  EchoState state;
  int dropped = 0;
  EXPECT_EQ(DecodeEchoState(testkit::ToVector(Fixture().substr(0, 60)), state, dropped),
            EchoStateRead::Damaged);
  EXPECT_EQ(DecodeEchoState(testkit::ToVector(Fixture() + "x"), state, dropped),
            EchoStateRead::Damaged);
}

TEST(EchoStateFile, ARecordWithABadCrcIsDroppedAlone) {
  std::string bytes = Fixture();
  bytes[32 + 5] ^= 1;  // a letter of the source's name
  EchoState state;
  int dropped = 0;
  ASSERT_EQ(DecodeEchoState(testkit::ToVector(bytes), state, dropped), EchoStateRead::Read);
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(state.sources.empty());
  EXPECT_EQ(state.msgids.size(), 1u);
  EXPECT_EQ(state.lastRead, 0x1234u);
}

TEST(EchoStateFile, SourceNumbersAreKeptPerNameAndReusedOnlyWhenOffTheWall) {
  EchoState state;
  auto none = [](std::int16_t) { return false; };
  EXPECT_EQ(state.SourceNumber("Alpha", none), 1000);
  EXPECT_EQ(state.SourceNumber("Beta", none), 1001);
  EXPECT_EQ(state.SourceNumber("ALPHA", none), 1000);  // letter case ignored
  EXPECT_EQ(state.SourceName(1000), "Alpha");
  EXPECT_EQ(state.SourceName(999), "");
  // A full table gives up the entry longest unused that no wall line shows.
  EchoState full;
  for (int i = 0; i < EchoState::kMaxSources; ++i) {
    full.SourceNumber("BBS " + std::to_string(i), none);
  }
  auto onWall = [](std::int16_t bbs) { return bbs == 1000; };
  EXPECT_EQ(full.SourceNumber("Newcomer", onWall), 1001);
  EXPECT_EQ(full.SourceName(1000), "BBS 0");
  EXPECT_EQ(full.SourceName(1001), "Newcomer");
  auto all = [](std::int16_t) { return true; };
  EXPECT_EQ(full.SourceNumber("No room", all), -1);
}

TEST(EchoStateFile, KeepsTheLastMsgidsOnly) {
  EchoState state;
  for (int i = 0; i < EchoState::kMaxMsgids + 10; ++i) {
    state.RememberMsgid("21:1/100 " + std::to_string(i));
  }
  EXPECT_EQ(state.msgids.size(), static_cast<std::size_t>(EchoState::kMaxMsgids));
  EXPECT_FALSE(state.HasMsgid("21:1/100 9"));
  EXPECT_TRUE(state.HasMsgid("21:1/100 10"));
}

TEST(EchoStateFile, FileRoundTripAndMissingOrUnreadableFiles) {
  testkit::ScratchDir dir;
  const std::string name = dir.File("QuilEcho.Dbf");
  EchoState state;
  int dropped = 0;
  EXPECT_EQ(ReadEchoStateFile(name, state, dropped), EchoStateRead::Missing);
  ASSERT_TRUE(WriteEchoStateFile(name, FixtureState(), ""));
  ASSERT_EQ(ReadEchoStateFile(name, state, dropped), EchoStateRead::Read);
  EXPECT_EQ(state, FixtureState());
  std::filesystem::create_directory(dir / "folder");
  EXPECT_EQ(ReadEchoStateFile(dir.File("folder"), state, dropped), EchoStateRead::Unreadable);
}

}  // namespace
