// Message files of any content in a *.msg echo area, read from a message number and posted to
// as the echomail wall does: messages come in ascending number above the one asked for, kludges
// without line ends, texts without zero bytes, damaged ones with an empty body; the files read
// stay as they were, and a post reads back whole.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ftn/stored_message_area.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint32_t after = input.Byte() % 4;
  const std::string second(input.Part());
  const std::string third(input.Rest());

  EnterEmptyScratchFolder();
  ::mkdir("area", 0755);
  WriteWholeFile("area/2.msg", second);
  WriteWholeFile("area/3.MSG", third);
  StoredMessageArea area("area");

  std::vector<EchoMessage> messages;
  FUZZ_CHECK(area.ReadAfter(after, 10, messages));
  std::uint32_t last = after;
  for (const EchoMessage& message : messages) {
    FUZZ_CHECK(message.number > last && message.number <= 3);
    last = message.number;
    FUZZ_CHECK(!message.damaged || message.body.empty());
    FUZZ_CHECK(message.body.find('\0') == std::string::npos);
    for (const std::string& kludge : message.kludges)
      FUZZ_CHECK(kludge.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
  }
  FUZZ_CHECK(ReadWholeFile("area/2.msg") == second && ReadWholeFile("area/3.MSG") == third);

  EchoMessage post;
  post.from = "Sysop";
  post.to = "IBBS1LINE";
  post.subject = "InterBBS Oneliner";
  post.kludges = {"MSGID: 21:1/100 1", "CHRS: CP437 2"};
  post.body = "Author: Sysop\rSource: Here\rOneliner: hi\r";
  std::uint32_t number = 0;
  FUZZ_CHECK(area.Post(post, number) && number == 4);
  FUZZ_CHECK(area.ReadAfter(3, 10, messages) && messages.size() == 1);
  FUZZ_CHECK(messages[0].body == post.body && messages[0].kludges == post.kludges);
  return 0;
}
