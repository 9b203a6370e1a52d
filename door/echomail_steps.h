#pragma once
// The echomail wall's steps in a run of the door: its set-up read from Echomail.Cfg and
// installed in the call, the area read at the start of a call and in /MAINT, the post of the
// caller's oneliner, and its part of the /TEST report.

#include <string>
#include <vector>

#include "datastore/echo_state_file.h"
#include "door/call/door_call.h"
#include "door/echomail/echo_config.h"
#include "door/wall/wall_log.h"

// The echomail wall of one run: its set-up and the source names of the wall's echo lines.
struct EchoWallRun {
  EchoConfig config;
  EchoState state;  // as last loaded, for the names of the BBS view
};

// Reads Echomail.Cfg of the current directory into echo and installs in the call the post of
// the caller's oneliner (when ECHOPOST is on) and the source names of the BBS view; echo must
// outlive the call.
void ReadEchoSetUp(DoorCall& call, EchoWallRun& echo);

// With ECHOMAIL on: the echo state of the call's door directory loaded into echo (its source
// names and last-read number), under the data-store lock.
void LoadEchoSourceNames(DoorCall& call, EchoWallRun& echo);

// With ECHOMAIL on: a set-up that cannot be used is logged; else with ECHOREAD on the new
// posts of the area are stored (echo_wall.h). The source names are loaded afresh either way.
// True unless the area was to be read and could not be read to its end.
// At most maxBatches batches are read when it is not 0 (a call's start, which a caller waits
// for); the rest waits for the next run.
bool CollectEchoArea(DoorCall& call, EchoWallRun& echo, const WallLog& log, int* stored = nullptr,
                     int maxBatches = 0);

// The batches a call's start reads at most: a BBS that joins a big area reads it over several
// calls, or at once in /MAINT.
inline constexpr int kEchoBatchesAtCallStart = 10;

// Posts the caller's stored oneliner when ECHOPOST is on and the caller has the SendInterBBS
// right: the writer is the caller's handle with HANDLES on, else the name; the source is
// ECHOSOURCE or the BBS name the kit has.
void PostCallerOnelinerToEcho(DoorCall& call, EchoWallRun& echo, const char* text,
                              std::int16_t colour);

// The lines of the /TEST report on the echomail wall, each without its line end; the last-read
// number as echo.state holds it.
std::vector<std::string> EchoReportLines(const EchoWallRun& echo);
