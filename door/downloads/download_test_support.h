#pragma once
// Test support for the downloads: a call at its defaults on a scratch folder, its bulletin
// names inside it, and the kit on its memory connection with a remote caller on the second
// serial port. Only tests include it.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "door/call/door_call.h"
#include "doorkit/kit.h"
#include "doorkit/kit_test_support.h"
#include "doorkit/kit_testing.h"
#include "tests/support/scratch_dir.h"

namespace download_test {

class DownloadTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    Settings& s = m_Call.Settings;
    for (char* name : {s.TOPWRITERSANSIFILENAME, s.NONWRITERSANSIFILENAME}) {
      const std::string inDir = m_Dir.File(name);
      ASSERT_LT(inDir.size(), sizeof s.TOPWRITERSANSIFILENAME);
      std::strcpy(name, inDir.c_str());
    }
    m_Caller.UserName = "Ann Example";
    m_Caller.Ansi = true;
    m_Caller.Port = 1;
    m_Caller.Node = 3;
    m_Caller.Bps = 38400;
  }
  // Entry number (1 to 256) of the protocol table.
  void SetProtocol(int number, char key, const char* description, const char* commandLine,
                   std::uint16_t colour = 0) {
    ProtocolEntry& entry = m_Call.ProtocolTable.Entry(number);
    entry.Key = key;
    std::strcpy(entry.Description, description);
    std::strcpy(entry.CommandLine, commandLine);
    entry.MenuColour = colour;
  }

  testkit::ScratchDir m_Dir;
  DoorCall m_Call{m_Dir.Path().string()};
};

// A transfer program that is not run: it keeps what it was given and answers with status.
struct FakeTransfer {
  int status = 0;
  int runs = 0;
  std::string program;
  std::vector<std::string> words;

  int operator()(const char* p, const std::vector<std::string>& w) {
    ++runs;
    program = p;
    words = w;
    return status;
  }
  std::function<int(const char*, const std::vector<std::string>&)> Runner() {
    return [this](const char* p, const std::vector<std::string>& w) { return (*this)(p, w); };
  }
};

}  // namespace download_test
