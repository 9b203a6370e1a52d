/*
 * Turns SIGHUP and SIGTERM into a flag and a byte in a non-blocking pipe, so the main loop can
 * either ask or poll.
 */
#include "doorkit/kit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_signal = 0;
int g_signalPipe[2] = {-1, -1};

void OnSignal(int number) {
  g_signal = number;
  if (g_signalPipe[1] >= 0) {
    char byte = 1;
    // A full pipe makes this fail at once instead of blocking, and the unread bytes already keep
    // the descriptor readable.
    ssize_t ignored = write(g_signalPipe[1], &byte, 1);
    (void)ignored;
  }
}

}  // namespace

void InstallSignals() {
  if (g_signalPipe[0] < 0 && pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    g_signalPipe[0] = g_signalPipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns and we look
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int PendingSignal() {
  return g_signal;
}

int TakeSignal() {
  int number = g_signal;
  g_signal = 0;
  char buffer[64];
  if (g_signalPipe[0] >= 0) {
    // The read end is non-blocking, so an empty pipe ends the loop.
    while (read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
  }
  return number;
}

int SignalFd() {
  return g_signalPipe[0];
}
