#include "tests/door/door_fixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

namespace doortest {

Bytes Door32Sys(const Caller& caller) {
  std::ostringstream out;
  out << "0\r\n-1\r\n"
      << caller.bps << "\r\nTest BBS Software 1.0\r\n7\r\n"
      << caller.name << "\r\n"
      << caller.alias << "\r\n"
      << caller.security << "\r\n60\r\n"
      << caller.emulation << "\r\n1\r\n";
  return out.str();
}

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mday, local.tm_mon + 1};
}

std::vector<std::string> LogTexts(const Bytes& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    // "> hh:mm:ss  text"
    if (line.size() >= 12 && line[0] == '>') {
      lines.push_back(line.substr(12));
    }
  }
  return lines;
}

Bbs::Bbs(const Caller& caller, const std::string& config) {
  SetCaller(caller);
  SetConfig(config);
}

void Bbs::SetCaller(const Caller& caller) {
  m_Dir.WriteFile("DOOR32.SYS", Door32Sys(caller));
}

void Bbs::SetConfig(const std::string& config) {
  m_Dir.WriteFile("Quillbrd.Cfg", "; written by the test\r\n" + config);
}

std::unique_ptr<testkit::ProgramRun> Bbs::Start(const std::vector<std::string>& args,
                                                const std::vector<std::string>& env) {
  std::vector<std::string> all = {"/D", (m_Dir / "DOOR32.SYS").string(), "/BBSNAME",
                                  "The Test Board"};
  all.insert(all.end(), args.begin(), args.end());
  return StartWithArgs(all, env);
}

std::unique_ptr<testkit::ProgramRun> Bbs::StartMode(const std::string& mode) {
  return StartMode(std::vector<std::string>{mode});
}

std::unique_ptr<testkit::ProgramRun> Bbs::StartMode(const std::vector<std::string>& args) {
  testkit::ProgramOptions options;
  options.program = testkit::BuiltProgram("quillboard");
  options.args = args;
  options.working_dir = dir().Path().string();
  options.channel = testkit::Channel::kPipes;
  options.feed = testkit::FeedMode::kUtf8;
  std::string error;
  auto run = testkit::ProgramRun::Start(options, &error);
  EXPECT_NE(run, nullptr) << error;
  return run;
}

testkit::ProgramOptions Bbs::DoorOptions(const std::vector<std::string>& args,
                                         const std::vector<std::string>& env) const {
  testkit::ProgramOptions options;
  options.program = testkit::BuiltProgram("quillboard");
  options.args = args;
  options.env = env;
  options.working_dir = m_Dir.Path().string();
  options.channel = m_Channel;
  options.feed = testkit::FeedMode::kCp437;
  return options;
}

std::unique_ptr<testkit::ProgramRun> Bbs::StartWithArgs(const std::vector<std::string>& args,
                                                        const std::vector<std::string>& env) {
  std::string error;
  auto run = testkit::ProgramRun::Start(DoorOptions(args, env), &error);
  EXPECT_NE(run, nullptr) << error;
  return run;
}

testing::AssertionResult WaitForMenu(testkit::ProgramRun& run, std::size_t from) {
  return run.WaitUntil(
      [&run, from](const testkit::VtermScreen& screen) {
        if (run.Output().find(kMenuPrompt, from) == std::string::npos) {
          return false;
        }
        const int row = screen.FindRow(kMenuPrompt);
        if (row == 0 || screen.CursorRow() != row) {
          return false;
        }
        // The key list ends in "] "; the cursor goes back there after the blanks that clear the
        // longest of the prompts.
        const std::string text = screen.RowText(row);
        const std::size_t end = text.find(']', text.find(kMenuPrompt));
        const int after = static_cast<int>(end) + 2;
        return end != std::string::npos && screen.CursorCol() >= after &&
               screen.CursorCol() <= after + 1;
      },
      "the menu prompt with its keys and the cursor after them");
}

std::vector<std::string> FakeTimeEnv(const std::string& when) {
  const char* library = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
  if (access(library, R_OK) != 0) {
    return {};
  }
  // The sanitizer runtime must come first in a sanitized build; libfaketime preloaded before
  // it is harmless for these runs.
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* current = std::getenv("ASAN_OPTIONS"); current != nullptr && *current) {
    asan += std::string(":") + current;
  }
  return {std::string("LD_PRELOAD=") + library, "FAKETIME=@" + when, "DONT_FAKE_MONOTONIC=1", asan};
}

}  // namespace doortest
