#pragma once
// What a data file's write found when the count in its header disagreed with the records really
// there: the count it found and the records it went by. The write then went after the last
// record there and the count was repaired with it; the program logs the pair.

#include <cstdint>
#include <functional>

struct CountRepair {
  std::int64_t counted = 0;
  std::int64_t present = 0;
};

using CountRepairSink = std::function<void(const CountRepair& repair)>;
