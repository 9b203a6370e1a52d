#include "ftn/echo_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EchoText, SplitTakesTheKludgesAtTheStart) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> kludges;
    std::string body;
  };
  const Case cases[] = {
      {"CR ends", "\x01MSGID: 1:2/3 4\r\x01PID: X\rText\r", {"MSGID: 1:2/3 4", "PID: X"}, "Text\r"},
      {"CR LF ends",
       "\x01MSGID: a\r\n\x01"
       "CHRS: UTF-8 4\r\nText\r\n",
       {"MSGID: a", "CHRS: UTF-8 4"},
       "Text\r\n"},
      {"LF ends", "\x01MSGID: a\nText\n", {"MSGID: a"}, "Text\n"},
      {"later ^A lines stay in the body", "Text\r\x01PATH: 1/2\r", {}, "Text\r\x01PATH: 1/2\r"},
      {"a kludge without an end", "\x01MSGID: a", {"MSGID: a"}, ""},
      {"the text ends at a zero byte", std::string("\x01X\rA\0\x01Y\r", 8), {"X"}, "A"},
      {"empty", "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> kludges{"left over"};
    std::string body;
    SplitEchoText(c.text, kludges, body);
    EXPECT_EQ(kludges, c.kludges);
    EXPECT_EQ(body, c.body);
  }
}

TEST(EchoText, JoinLeavesOutWhatAStoredTextCannotHold) {
  EXPECT_EQ(JoinEchoText({"MSGID: a", std::string("PI\rD\n\0X", 7)}, std::string("A\0B\r", 4)),
            "\x01MSGID: a\r\x01PIDX\rAB\r");
}
