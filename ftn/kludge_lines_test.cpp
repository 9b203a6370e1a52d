#include "ftn/kludge_lines.h"

#include <gtest/gtest.h>

#include <string>

TEST(KludgeLines, ControlLinesOverrideTheHeaderAddresses) {
  struct Case {
    const char* name;
    std::string text;
    FidoAddress origin;
    FidoAddress destination;
  };
  // The header says origin 9:9/9.9 and destination 8:8/8.8.
  const Case cases[] = {
      {"no control lines", "$aP$", {9, 9, 9, 9}, {8, 8, 8, 8}},
      {"MSGID: origin zone for both, points 0",
       "\x01MSGID: 2:250/101 abc\r$aP$",
       {2, 250, 101, 0},
       {2, 8, 8, 0}},
      {"INTL wins over MSGID for the zones",
       "\x01MSGID: 2:250/101 abc\r\x01INTL 1:100/5 2:250/101\r",
       {2, 250, 101, 0},
       {1, 100, 5, 0}},
      {"INTL before MSGID in the text still comes second",
       "\x01INTL 1:100/5 3:30/3\r\x01MSGID: 2:250/101 abc\r",
       {3, 30, 3, 0},
       {1, 100, 5, 0}},
      {"FMPT and TOPT after MSGID",
       "\x01TOPT 4\r\x01"
       "FMPT 7\r\x01MSGID: 2:250/101.7 abc\r",
       {2, 250, 101, 7},
       {2, 8, 8, 4}},
      {"a broken MSGID keeps what it could not read",
       "\x01MSGID: 2:x\r",
       {2, 9, 9, 0},
       {2, 8, 8, 0}},
      {"a tag at the very end reads nothing", "$aP$\x01MSGID:", {9, 9, 9, 0}, {9, 8, 8, 0}},
      {"a tag after a zero byte is not seen",
       std::string("$aP$\0\x01MSGID: 2:250/101", 23),
       {9, 9, 9, 9},
       {8, 8, 8, 8}},
      {"without the control byte a tag is text", "MSGID: 2:250/101", {9, 9, 9, 9}, {8, 8, 8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetmailHeader header;
    header.origZone = header.origNet = header.origNode = header.origPoint = 9;
    header.destZone = header.destNet = header.destNode = header.destPoint = 8;
    ApplyControlLines(c.text, header);
    EXPECT_EQ(FidoAddress({header.origZone, header.origNet, header.origNode, header.origPoint}),
              c.origin);
    EXPECT_EQ(FidoAddress({header.destZone, header.destNet, header.destNode, header.destPoint}),
              c.destination);
  }
}
