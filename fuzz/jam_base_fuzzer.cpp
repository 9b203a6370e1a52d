// A JAM base of any content, read from a message number and posted to as the echomail wall
// does: messages come in ascending number above the one asked for, at most as many as asked,
// damaged ones with an empty body; a post either leaves the three files as they were or adds one
// message that reads back whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ftn/jam_area.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint32_t after = input.Byte();
  const std::size_t limit = input.Byte();
  const std::string headers(input.Part());
  const std::string index(input.Part());
  const std::string texts(input.Rest());

  EnterEmptyScratchFolder();
  WriteWholeFile("b.jhr", headers);
  WriteWholeFile("b.jdx", index);
  WriteWholeFile("b.jdt", texts);
  JamArea area("b");

  std::vector<EchoMessage> messages;
  if (area.ReadAfter(after, limit, messages)) {
    FUZZ_CHECK(messages.size() <= limit);
    std::uint32_t last = after;
    for (const EchoMessage& message : messages) {
      FUZZ_CHECK(message.number > last);
      last = message.number;
      FUZZ_CHECK(!message.damaged || message.body.empty());
    }
  } else {
    FUZZ_CHECK(!area.Error().empty());
  }

  EchoMessage post;
  post.from = "Sysop";
  post.to = "IBBS1LINE";
  post.subject = "InterBBS Oneliner";
  post.kludges = {"MSGID: 21:1/100 1", "CHRS: CP437 2"};
  post.body = "Author: Sysop\rSource: Here\rOneliner: hi\r";
  std::uint32_t number = 0;
  if (area.Post(post, number)) {
    FUZZ_CHECK(number > 0);
    FUZZ_CHECK(area.ReadAfter(number - 1, 1, messages));
    FUZZ_CHECK(messages.size() == 1 && messages[0].number == number && !messages[0].damaged);
    FUZZ_CHECK(messages[0].body == post.body && messages[0].kludges == post.kludges);
    FUZZ_CHECK(messages[0].from == post.from && messages[0].local && !messages[0].sent);
  } else {
    FUZZ_CHECK(!area.Error().empty());
    FUZZ_CHECK(ReadWholeFile("b.jhr") == headers);
    FUZZ_CHECK(ReadWholeFile("b.jdx") == index);
    FUZZ_CHECK(ReadWholeFile("b.jdt") == texts);
  }
  return 0;
}
