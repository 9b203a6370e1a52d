#pragma once
// Test support for code that runs on the kit: a GoogleTest fixture that starts the kit's test
// twin (kit_testing.h) with a caller the test sets first, and stops it after each test that
// started it. Only tests include it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/kit.h"
#include "doorkit/kit_testing.h"

namespace kit_test {

class KitTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (m_Started) {
      KitTestStop();
      m_Started = false;
    }
  }

  // Starts the kit with m_Caller (change it before).
  void StartKit() {
    KitTestOptions options;
    options.caller = m_Caller;
    ASSERT_TRUE(KitTestStart(options));
    m_Started = true;
  }

  // True when some log line ends with text.
  static bool Logged(const std::string& text) {
    for (const std::string& line : KitTestLogLines()) {
      if (line.size() >= text.size() &&
          line.compare(line.size() - text.size(), text.size(), text) == 0) {
        return true;
      }
    }
    return false;
  }

  // The log lines' texts, after the time of day.
  static std::vector<std::string> LogTexts() {
    std::vector<std::string> texts;
    for (const std::string& line : KitTestLogLines()) {
      texts.push_back(line.size() > 12 ? line.substr(12) : line);
    }
    return texts;
  }

  KitCaller m_Caller;

 private:
  bool m_Started = false;
};

}  // namespace kit_test
