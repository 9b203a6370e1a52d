// Message files of any content in the netmail directory, collected as the door does at the
// start of a call and in /MAINT: nothing but clean oneliners reaches the wall, and the BBS's
// other netmail stays as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/config/settings.h"
#include "door/interbbs/interbbs_info.h"
#include "door/interbbs/league_exchange.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/league_setup.h"

namespace {

class CollectedLines : public LeagueOutput {
 public:
  void Progress(const std::string&) override {}
  void Log(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// Checks every oneliner offered and stores it, its claimed file gone as with a commit.
class CheckingStore : public LeagueStore {
 public:
  void WhileSettled(const std::function<void()>& work) override { work(); }
  std::vector<LeagueStoreOutcome> Store(const std::vector<ClaimedOneliner>& oneliners) override {
    std::vector<LeagueStoreOutcome> outcomes;
    for (const ClaimedOneliner& claimed : oneliners) {
      const LeagueOneliner& oneliner = claimed.oneliner;
      FUZZ_CHECK(ShownText(oneliner.text, 76) && ShownText(oneliner.writer, 40));
      FUZZ_CHECK(!oneliner.text.empty() && !oneliner.writer.empty());
      FUZZ_CHECK(oneliner.bbs == 1 || oneliner.bbs == 2);  // Alpha's or Gamma's slot
      FUZZ_CHECK(::unlink(claimed.claimPath.c_str()) == 0);
      ++stored;
      outcomes.push_back({LeagueStoreResult::Stored, {}});
    }
    return outcomes;
  }
  int stored = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::string first(input.Part());
  const std::string second(input.Rest());

  EnterEmptyScratchFolder();
  ::mkdir("netmail", 0755);
  ::mkdir("inbound", 0755);
  WriteThreeBbsLeague("inbound", "netmail");
  WriteWholeFile("netmail/2.msg", first);
  WriteWholeFile("netmail/3.MSG", second);
  InterBbsInfo info;
  FUZZ_CHECK(info.ReadConfiguration("BBS.Cfg", "InterBBS.Cfg") &&
             info.SetProgramIdentity("QUILLBOARD", 2.0f, 0));

  static auto settings = std::make_unique<Settings>();
  CollectedLines output;
  CheckingStore store;
  ProcessInterBbsMail(info, 1, *settings, store, output);
  const int stored = store.stored;
  FUZZ_CHECK(stored <= 2);

  // What is not collected stays as it was, or is kept aside as it was (refused); nothing else
  // appears.
  std::vector<std::string> left;
  for (const std::string& name : {std::string("2.msg"), std::string("3.MSG")}) {
    const std::string& bytes = name == "2.msg" ? first : second;
    const std::string aside = "netmail/" + name.substr(0, 1) + ".bad";
    if (FileThere("netmail/" + name)) {
      left.push_back(name);
      FUZZ_CHECK(ReadWholeFile("netmail/" + name) == bytes);
    } else if (FileThere(aside)) {
      left.push_back(aside);
      FUZZ_CHECK(ReadWholeFile(aside) == bytes);
    }
  }
  FUZZ_CHECK(static_cast<int>(left.size()) + stored == 2);
  FUZZ_CHECK((ScratchFileNames() == std::vector<std::string>{"BBS.Cfg", "InterBBS.Cfg"}));
  for (const std::string& line : output.lines)
    FUZZ_CHECK(!line.empty());
  return 0;
}
