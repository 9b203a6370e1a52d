// The bad-words list as a sysop may write it, run on a caller's oneliner.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "door/config/bad_words.h"
#include "door/config/keyword_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::string_view oneliner = input.Part();
  oneliner = oneliner.substr(0, std::min(oneliner.size(), kFilteredTextLength));
  oneliner = oneliner.substr(0, oneliner.find('\0'));
  const std::string_view list = input.Rest();

  const bool nul = list.find('\0') != std::string_view::npos;
  std::vector<std::string> words;
  ParseKeywordText(list, [&](const char* word, const char* rest) {
    const std::string_view w(word);
    const std::string_view r(rest);
    const std::string_view blanks = " \t\n\v\f\r";
    FUZZ_CHECK((nul || !w.empty()) && w.size() <= 32);
    FUZZ_CHECK(w.find_first_of(blanks) == std::string_view::npos);
    FUZZ_CHECK(nul || r.empty() ||
               (blanks.find(r.front()) == std::string_view::npos &&
                blanks.find(r.back()) == std::string_view::npos));
    FUZZ_CHECK(w.size() + r.size() + (r.empty() ? 0 : 1) <= 128);
    words.emplace_back(w);

    std::string working(oneliner);
    ReplaceBadWord(working, w, r);
    FUZZ_CHECK(working.size() <= kWorkingTextLength);
  });

  EnterEmptyScratchFolder();
  WriteWholeFile("BadWords.Cfg", list);
  // Exactly the room the door gives a oneliner, so that a write past it is caught.
  auto text = std::make_unique<char[]>(kFilteredTextLength + 1);
  std::memcpy(text.get(), oneliner.data(), oneliner.size());
  text[oneliner.size()] = '\0';
  const bool changed = FilterBadWordsWithFile("badwords.cfg", text.get());
  FUZZ_CHECK(std::strlen(text.get()) <= kFilteredTextLength);
  if (!changed)
    FUZZ_CHECK(oneliner == text.get());

  const std::string folded = FoldedAscii(oneliner);
  bool anyWordThere = false;
  for (const std::string& word : words)
    anyWordThere =
        anyWordThere || (!word.empty() && folded.find(FoldedAscii(word)) != std::string::npos);
  if (!anyWordThere)
    FUZZ_CHECK(!changed);
  return 0;
}
