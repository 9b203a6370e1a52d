#pragma once
// A program of the install and package tests run to its end on pipes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace installtest {

struct Result {
  int status = -1;
  std::string out, err;
};

// Fails the test when the program cannot be started or does not end within timeoutMs.
inline Result RunOnPipes(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}, int timeoutMs = 120000) {
  testkit::ProgramOptions options;
  options.program = program;
  options.args = args;
  options.env = env;
  options.channel = testkit::Channel::kPipes;
  std::string error;
  auto run = testkit::ProgramRun::Start(options, &error);
  EXPECT_NE(run, nullptr) << program << ": " << error;
  if (!run)
    return {};
  const testkit::ExitStatus status = run->WaitForExit(testkit::Millis(timeoutMs));
  EXPECT_TRUE(status.exited) << run->Describe();
  return {status.code, run->Output(), run->Log()};
}

}  // namespace installtest
