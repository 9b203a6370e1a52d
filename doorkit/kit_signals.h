#pragma once
// The signals that end a call: SIGHUP (the BBS hung up) and SIGTERM. The handler only notes the
// signal and wakes the kit through a pipe; the kit ends the call from its own loop. SIGPIPE is
// ignored, so a broken connection shows as a failed write.

// Installs the handlers and the wake-up pipe (once).
void InstallSignals();

// SIGHUP or SIGTERM when one has arrived and has not been taken, else 0.
int PendingSignal();

// Takes the pending signal (0 when none) and empties the wake-up pipe.
int TakeSignal();

// A descriptor that poll() shows readable once such a signal has arrived; -1 when none.
int SignalFd();
