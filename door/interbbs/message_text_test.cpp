#include "door/interbbs/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::uint8_t kAbc[] = {'a', 'b', 'c'};
const MessageTextIdentity kDoor{"QUILLBOARD", 2.0f, 0};

}  // namespace

TEST(MessageText, ControlLinesByAddresses) {
  struct Case {
    const char* name;
    FidoAddress origin;
    FidoAddress destination;
    MessageTextIdentity identity;
    const char* expected;
  };
  const Case cases[] = {
      {"same zone, no points",
       {2, 250, 101, 0},
       {2, 250, 102, 0},
       kDoor,
       "\x01MSGID: 2:250/101 1a2b3c\r\x01PID: QUILLBOARD v2.00\r$aPbPcP\r$"},
      {"destination point",
       {2, 250, 101, 0},
       {2, 250, 102, 4},
       kDoor,
       "\x01TOPT 4\r\x01MSGID: 2:250/101 1a2b3c\r\x01PID: QUILLBOARD v2.00\r$aPbPcP\r$"},
      {"origin point",
       {2, 250, 101, 7},
       {2, 250, 102, 0},
       kDoor,
       "\x01"
       "FMPT 7\r\x01MSGID: 2:250/101.7 1a2b3c\r\x01PID: QUILLBOARD v2.00\r$aPbPcP\r$"},
      {"other zone, both points",
       {1, 100, 5, 2},
       {2, 250, 102, 4},
       kDoor,
       "\x01TOPT 4\r\x01"
       "FMPT 2\r\x01INTL 2:250/102 1:100/5\r\x01MSGID: 1:100/5.2 1a2b3c\r"
       "\x01PID: QUILLBOARD v2.00\r$aPbPcP\r$"},
      {"test build",
       {2, 250, 101, 0},
       {2, 250, 102, 0},
       {"QUILLBOARD", 2.1f, 7},
       "\x01MSGID: 2:250/101 1a2b3c\r\x01PID: QUILLBOARD 2.10b7\r$aPbPcP\r$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildMessageText(c.origin, c.destination, 0x1a2b3c, c.identity, kAbc, 3), c.expected);
  }
}
