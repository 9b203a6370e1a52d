#pragma once
// Downloading a bulletin: the caller's protocol, the transfer program's command line and its
// run on the caller's connection, with the log lines that tell the sysop how it went.

#include <functional>
#include <string>
#include <vector>

#include "door/call/door_call.h"

// Runs a program with its argument vector (words[0] is the program) on the caller's
// connection: its exit status, -1 when it could not be started. The kit's KitRunProgram in
// the door.
using TransferRunner =
    std::function<int(const char* program, const std::vector<std::string>& words)>;

// Sends fileName with the first protocol in use whose key is key (exactly): fills in and splits
// its command line, shows DOWNLOADPROMPTTEXT and runs the program, then pauses a second. A
// local call only shows "Local download not possible". An unknown key or a command line
// without "*F" is logged and nothing is shown.
void SendFile(const DoorCall& call, const std::string& fileName, char key,
              const TransferRunner& run);

// Sends the ANSI kind of bulletin 0 (Top Writers) or 1 (Non Writers) with the caller's current
// protocol, which the caller chooses first when none is chosen yet.
void DownloadBulletin(DoorCall& call, int bulletin, const TransferRunner& run);
void DownloadBulletin(DoorCall& call, int bulletin);
