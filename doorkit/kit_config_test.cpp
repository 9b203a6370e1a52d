// The kit's own configuration keywords.
#include <gtest/gtest.h>

#include <string>

#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"

namespace {

TEST(KitConfigTest, OnlyAYesValueSwitchesTheLogOff) {
  const struct {
    const char* value;
    bool logEnabled;
  } cases[] = {
      {"", false},     {"yes", false}, {"Yes", false},  {"Y", false},    {"on", false},
      {"TRUE", false}, {"1", false},   {"no", true},    {"No", true},    {"off", true},
      {"OFF", true},   {"0", true},    {"false", true}, {"never", true},
  };
  for (const auto& c : cases) {
    Kit() = KitControl();
    Kit().LogEnabled = true;
    EXPECT_TRUE(ApplyKitKeyword("DISABLELOGGING", c.value));
    EXPECT_EQ(Kit().LogEnabled, c.logEnabled) << "DisableLogging " << c.value;
  }
  Kit() = KitControl();
}

TEST(KitConfigTest, ABadInactivityTimeoutKeepsTheValueBefore) {
  const struct {
    const char* value;
    int seconds;
  } cases[] = {
      {"42", 42},   {"0", 0},  {"  17 seconds", 17}, {"99999999", 86400},
      {"abc", 300}, {"", 300}, {"-5", 300},          {"-0", 0},
  };
  for (const auto& c : cases) {
    Kit() = KitControl();
    EXPECT_TRUE(ApplyKitKeyword("INACTIVITYTIMEOUT", c.value));
    EXPECT_EQ(Kit().InactivityTimeout, c.seconds) << "InactivityTimeout " << c.value;
  }
  Kit() = KitControl();
}

}  // namespace
