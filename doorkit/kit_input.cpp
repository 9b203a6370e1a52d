// Input operations on top of the kit's key queue.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"

void KitClearInput() {
  EnsureInit();
  // Only what the caller typed before seeing the output still held back is dropped: the held
  // output (a prompt, say) goes out after the input is read, so an answer to it is kept.
  WaitForEvent(0, false);
  Service();
  KitState& s = State();
  s.keys.clear();
  s.keyPos = 0;
  Flush();
}

int KitGetKey(bool wait) {
  int key = WaitKey(wait ? -1 : 0);
  return key < 0 ? 0 : key;
}

char KitGetAnswer(const char* keys) {
  if (!keys || !*keys)
    return 0;
  for (;;) {
    int key = WaitKey(-1);
    for (const char* k = keys; *k; ++k) {
      if (std::tolower(static_cast<unsigned char>(*k)) == std::tolower(key))
        return *k;
    }
  }
}

void KitSleep(int milliseconds) {
  EnsureInit();
  Flush();
  Service();
  if (milliseconds <= 0)
    return;
  // What is left is rounded up: rounded down, a short sleep would end at once, and a prompt
  // that paces itself with sleeps would spin and flood the line.
  KitTime end = Now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Now());
    if (left.count() <= 0)
      break;
    WaitForEvent(static_cast<int>(std::min<long long>(left.count(), 1000)));
    Service();
  }
}

void KitSetInactivityTimeout(int seconds) {
  EnsureInit();
  Kit().InactivityTimeout = seconds;
  State().lastKey = Now();
}
