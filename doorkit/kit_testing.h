#pragma once
// In-process tests of code that uses the kit: the kit runs on an in-memory connection with a
// given caller, keys are typed into it, and the shadow screen and the bytes sent are read back.
// Never used by a program.
//
//   KitTestOptions options;
//   options.caller.UserName = "Ann Example";
//   KitTestStart(options);
//   KitTestType("y");
//   int status = KitTestRun([] { DoorMainLoop(); });   // status of KitExit, -1 if none
//   EXPECT_EQ(KitTestScreen().Row(1), "...");
//   KitTestStop();
//
// When the typed keys run out, a waiting KitGetKey takes it as carrier loss (status 2), so a
// test never hangs. The kit's clock is the test's: it moves only by the time the kit waits
// (KitSleep, a wait for a key with a time-out) and by KitTestPassTime, so time limits and
// time-outs are reached without sleeping.

#include <functional>
#include <string>
#include <string_view>

#include "doorkit/kit.h"
#include "doorkit/shadow_screen.h"

struct KitTestOptions {
  // Ansi is normally wanted; set Avatar for an Avatar terminal. TimeLeft 0 gives 60 minutes.
  KitCaller caller;
  bool utf8 = false;
  // Read the configuration file of Kit() (ConfigFileEnabled, ConfigFileName) as KitInit does.
  bool readConfig = false;
  // The machine's clock instead of the test's, and waits that really wait.
  bool realSleep = false;
  // The sysop's local view of the remote call, written to this descriptor (a pipe, say), as
  // the kit writes it to a local terminal; -1 for none.
  int localViewFd = -1;
};

// Starts the kit as KitInit would, on a memory connection. Kit() keeps what the test set in
// it before (hooks, names) except Caller, which comes from the options. False when the
// configuration file was asked for and could not be read.
bool KitTestStart(const KitTestOptions& options);

// Runs body. When KitExit is called inside it (by body or by the kit), BeforeExitHook runs as
// in a program, body is left and its status is returned; -1 when body returned by itself.
int KitTestRun(const std::function<void()>& body);

// Keys for the caller to type; taken in order by the kit's input operations.
void KitTestType(std::string_view keys);
// Keys the caller types once the next output has reached it, in answer to that output.
void KitTestAnswer(std::string_view keys);

// The bytes sent to the caller since the start or the last call, taken away.
std::string KitTestTakeOutput();

// How many writes reached the caller since the start.
int KitTestWriteCount();

// What the caller sees.
const ShadowScreen& KitTestScreen();

// The lines written to the log since the start (kept in memory when the log is off).
const std::vector<std::string>& KitTestLogLines();

// Leaves the caller milliseconds of the call, so a test reaches the time limit at once.
void KitTestSetTimeLeftMs(long long milliseconds);

// Moves the kit's clock on by milliseconds, as if the caller did nothing for so long (the
// machine's clock under realSleep: then it sleeps).
void KitTestPassTime(int milliseconds);

// Ends the test session and resets Kit() to its defaults.
void KitTestStop();
