// The input/output pump: output held back and written, input and the sysop's keys taken, and
// the service of every operation (signals, carrier, time limit, inactivity).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"
#include "doorkit/kit_signals.h"

namespace {

// The longest wait between two looks at the clocks while a key or room for output is awaited.
constexpr int kServiceSliceMs = 1000;
// A caller or BBS that takes no output for this long has gone (as stated in the README). At
// the end of a call, ended for whatever reason, the last output gets a shorter grace.
constexpr long long kOutputStallMs = 20 * 1000;
constexpr long long kExitStallMs = 3 * 1000;
constexpr const char* kStalledReason = "Carrier lost (no output taken for 20 seconds)";

void HandleSysopKey(char key) {
  KitState& s = State();
  if (s.exiting || s.inChat)
    return;
  if (key == 'c' || key == 'C')
    RunSysopChat();
  else if (key == 'h' || key == 'H')
    EndCall(kStatusSysopHangUp, "Sysop hung up", nullptr);
}

// Alt-C (chat) and Alt-H (hang up) arrive as ESC and the letter in one read.
std::string TakeSysopKeys(const char* bytes, int count) {
  std::string rest;
  for (int i = 0; i < count; ++i) {
    if (bytes[i] == 27 && i + 1 < count && std::strchr("cChH", bytes[i + 1]) && bytes[i + 1] != 0) {
      HandleSysopKey(bytes[i + 1]);
      ++i;
      continue;
    }
    rest.push_back(bytes[i]);
  }
  return rest;
}

void ReadConnection() {
  KitState& s = State();
  char buffer[1024];
  for (;;) {
    int n = s.connection->ReadAvailable(buffer, sizeof buffer);
    if (n < 0) {
      s.carrierLost = true;
      EndCall(kStatusCarrierLost, "Carrier lost", nullptr);
    }
    if (n == 0)
      return;
    std::string bytes = s.localMode && !s.inChat ? TakeSysopKeys(buffer, n)
                                                 : std::string(buffer, static_cast<std::size_t>(n));
    std::size_t before = s.keys.size();
    s.input->Decode(bytes, s.keys);
    if (s.keys.size() > before)
      s.lastKey = Now();
    if (n < static_cast<int>(sizeof buffer))
      return;
  }
}

void ReadSysopKeyboard() {
  KitState& s = State();
  if (s.sysopKeyboardFd < 0)
    return;
  char buffer[64];
  ssize_t n = read(s.sysopKeyboardFd, buffer, sizeof buffer);
  if (n <= 0) {
    s.sysopKeyboardMode.Restore();
    s.sysopKeyboardFd = -1;  // the local terminal went away; the call goes on
    return;
  }
  std::string rest = TakeSysopKeys(buffer, static_cast<int>(n));
  if (s.inChat)
    s.sysopKeys += rest;
}

// Ends the call when the caller has typed nothing for the inactivity time-out; else the
// milliseconds left until then (a day when the time-out is off).
long long CheckInactivity() {
  int inactivity = Kit().InactivityTimeout;
  if (inactivity <= 0)
    return 24LL * 3600 * 1000;
  long long quietMs = ElapsedMs(State().lastKey);
  if (quietMs >= inactivity * 1000LL)
    EndCall(kStatusInactivity, "Inactivity time-out",
            "\r\n\r\nNo key was pressed for too long; the call ends.\r\n");
  return inactivity * 1000LL - quietMs;
}

// Waits up to timeoutMs until the connection takes output again or a signal arrives.
void WaitForRoom(int timeoutMs) {
  pollfd fds[2] = {{State().connection->OutputFd(), POLLOUT, 0}, {SignalFd(), POLLIN, 0}};
  poll(fds, 2, timeoutMs);
}

// Writes the output held back. While the connection takes none, the call's signals and clocks
// still end it; a connection that takes nothing for kOutputStallMs is a lost carrier, and
// during the end of a call what it does not take within kExitStallMs is dropped.
void WriteOut() {
  KitState& s = State();
  KitTime lastProgress = Now();
  std::size_t taken = 0;  // bytes of wire written; erased before each wait
  while (taken < s.wire.size() && !s.carrierLost) {
    const long long boundMs = s.exiting ? kExitStallMs : kOutputStallMs;
    long n = s.connection->WriteSome(std::string_view(s.wire).substr(taken));
    if (n > 0) {
      taken += static_cast<std::size_t>(n);
      lastProgress = Now();
      continue;
    }
    s.wire.erase(0, taken);
    taken = 0;
    long long stalledMs = ElapsedMs(lastProgress);
    if (n < 0 || stalledMs >= boundMs) {
      s.carrierLost = true;
      s.wire.clear();
      const char* reason = n < 0 ? "Carrier lost" : kStalledReason;
      if (!s.exiting)
        EndCall(kStatusCarrierLost, reason, nullptr);
      if (n == 0)
        WriteLog("The end of the call was not taken by the caller");  // its status stays
      return;
    }
    long long waitMs = boundMs - stalledMs;
    if (!s.exiting && !s.ending) {
      Service();  // a signal or the time limit ends the call here
      waitMs = std::min(waitMs, CheckInactivity());
      waitMs = std::min(waitMs, s.timeLimitMs - ElapsedMs(s.callStart));
    }
    WaitForRoom(static_cast<int>(std::clamp<long long>(waitMs, 1, kServiceSliceMs)));
  }
  s.wire.clear();
}

}  // namespace

KitTime Now() {
  return State().host->Now();
}

long long ElapsedMs(KitTime since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Now() - since).count();
}

void WriteLocal(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0)
      return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void WaitForEvent(int timeoutMs, bool flushFirst, bool forKey) {
  KitState& s = State();
  if (flushFirst)
    Flush();
  int connectionFd = s.connection->PollFd();
  if (connectionFd < 0) {
    s.connection->AwaitInput(std::max(timeoutMs, 0), forKey);
    ReadConnection();
    return;
  }
  pollfd fds[3];
  int count = 0;
  fds[count++] = {connectionFd, POLLIN, 0};
  int keyboardSlot = -1;
  if (s.sysopKeyboardFd >= 0) {
    keyboardSlot = count;
    fds[count++] = {s.sysopKeyboardFd, POLLIN, 0};
  }
  if (SignalFd() >= 0)
    fds[count++] = {SignalFd(), POLLIN, 0};
  int ready = poll(fds, static_cast<nfds_t>(count), timeoutMs);
  if (ready <= 0)
    return;
  if (fds[0].revents)
    ReadConnection();
  if (keyboardSlot >= 0 && fds[keyboardSlot].revents)
    ReadSysopKeyboard();
}

void Send(std::string_view bytes) {
  EnsureInit();
  Service();
  KitState& s = State();
  std::string wire;
  std::string screenBytes;
  s.output->Encode(bytes, wire, screenBytes);
  s.screen.Feed(screenBytes);
  // Held back until the door waits (for a key, a time, a child): what it sends between two
  // waits, one step of an animation say, then goes out in one write, and a BBS that forwards
  // output in time slices never shows it torn.
  if (!s.carrierLost)
    s.wire += wire;
}

void Flush() {
  KitState& s = State();
  if (!s.initialised)
    return;
  if (s.carrierLost)
    s.wire.clear();
  WriteOut();
  if (s.mirror && s.mirrorFd >= 0)
    WriteLocal(s.mirrorFd, s.mirror->Render(s.screen));
}

void Service() {
  EnsureInit();
  KitState& s = State();
  if (s.exiting || s.ending)
    return;
  if (PendingSignal() != 0) {
    int number = TakeSignal();
    s.carrierLost = true;  // the BBS is taking the line away: nothing more to send
    EndCall(kStatusCarrierLost,
            number == SIGHUP ? "Carrier lost (hang-up signal)" : "Carrier lost (terminate signal)",
            nullptr);
  }
  KitControl& kit = Kit();
  long long left = s.timeLimitMs - ElapsedMs(s.callStart);
  kit.Caller.TimeLeft = static_cast<int>(std::max(0LL, (left + 59999) / 60000));
  if (left <= 0)
    EndCall(kStatusTimeLimit, "Time limit reached",
            "\r\n\r\nYour time limit for this call has been reached.\r\n");
  if (kit.InactivityTimeout <= 0) {
    s.inactivityWasOff = true;
    s.lastKey = Now();
  } else if (s.inactivityWasOff) {
    s.inactivityWasOff = false;
    s.lastKey = Now();
  }
}

void PollInput() {
  EnsureInit();
  WaitForEvent(0);
  Service();
}

int WaitKey(int timeoutMs) {
  EnsureInit();
  KitState& s = State();
  KitTime start = Now();
  for (;;) {
    Service();
    if (s.keyPos < s.keys.size()) {
      auto key = static_cast<unsigned char>(s.keys[s.keyPos++]);
      if (s.keyPos == s.keys.size()) {
        s.keys.clear();
        s.keyPos = 0;
      }
      return key;
    }
    int slice = kServiceSliceMs;
    if (timeoutMs >= 0) {
      long long remaining = timeoutMs - ElapsedMs(start);
      if (remaining < 0 || (remaining == 0 && timeoutMs > 0))
        return -1;
      slice = static_cast<int>(std::min<long long>(slice, remaining));
    }
    slice = static_cast<int>(std::min<long long>(slice, CheckInactivity()));
    WaitForEvent(std::max(slice, 0), true, timeoutMs < 0);
    if (s.keyPos < s.keys.size())
      continue;
    if (timeoutMs == 0) {
      Service();
      return -1;
    }
  }
}
