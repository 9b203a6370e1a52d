// BBS.Cfg and InterBBS.Cfg as a sysop may write them.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "door/interbbs/interbbs_info.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::string_view system = input.Part();
  const std::string_view nodes = input.Rest();

  EnterEmptyScratchFolder();
  ::mkdir("inbound", 0755);
  ::mkdir("netmail", 0755);
  WriteWholeFile("BBS.Cfg", system);
  WriteWholeFile("InterBBS.Cfg", nodes);
  InterBbsInfo info;
  const bool read = info.ReadConfiguration("bbs.cfg", "INTERBBS.CFG");
  FUZZ_CHECK(read == (info.LastResult() == InterBbsResult::Success));
  FUZZ_CHECK(std::strlen(info.FirstLineText()) <= InterBbsInfo::kFirstLineChars &&
             std::strlen(info.SystemNameText()) <= InterBbsInfo::kSystemNameChars &&
             std::strlen(info.SystemAddressText()) <= InterBbsInfo::kSystemAddressChars &&
             std::strlen(info.InboundDirectoryText()) <= PATH_CHARS &&
             std::strlen(info.NetmailDirectoryText()) <= PATH_CHARS);
  if (!read)
    return 0;
  FUZZ_CHECK(info.NodeCount() >= 1 && info.NodeCount() <= InterBbsInfo::kMaxNodes);
  for (int slot = 0; slot < info.NodeCount(); ++slot) {
    const InterBbsNode& node = info.NodeAt(slot);
    FUZZ_CHECK(std::strlen(node.name) <= InterBbsNode::kNameChars &&
               std::strlen(node.address) <= InterBbsNode::kAddressChars &&
               std::strlen(node.location) <= InterBbsNode::kLocationChars);
  }
  const int own = info.FindOwnNode();
  FUZZ_CHECK(own >= -1 && own < info.NodeCount());
  return 0;
}
