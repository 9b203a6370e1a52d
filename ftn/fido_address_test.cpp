#include "ftn/fido_address.h"

#include <gtest/gtest.h>

TEST(FidoAddress, ParseReadsAsFarAsTheTextFits) {
  struct Case {
    const char* text;
    FidoAddress expected;
  };
  const Case cases[] = {
      {"2:250/101", {2, 250, 101, 0}},
      {"2:250/101.3", {2, 250, 101, 3}},
      {"1:100/5.2 extra", {1, 100, 5, 2}},
      {"2:250", {2, 250, 0, 0}},
      {" 2: 250/ 101", {2, 250, 101, 0}},  // blanks before a number, as the pattern reader does
      {"2 :250/101", {2, 0, 0, 0}},        // but not before a separator
      {"2:250-101", {2, 250, 0, 0}},
      {"2:70000/101", {2, 0, 0, 0}},  // a number above 65535 does not fit
      {"2:65535/0.1", {2, 65535, 0, 1}},
      {"2:65536/101", {2, 0, 0, 0}},  // one more than a 16-bit field holds
      {"65536:250/101", {0, 0, 0, 0}},
      {"2:250/101.65536", {2, 250, 101, 0}},
      {"-2:250/101", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseFidoAddress(c.text), c.expected);
  }
}
