#pragma once
// The transfer protocols of the call's protocol table, and the menu the caller picks one from.

#include "door/call/door_call.h"
#include "door/config/settings.h"

// The number of entries in use in the protocol table.
int CountProtocols(const ProtocolTable& protocols);

// Clears the screen and lists the entries in use in table order under SELECTPROTOCOLTITLETEXT,
// each as "[key]  description" in its menu colour (15 when none is set), then waits at
// SELECTPROTOCOLPROMPTTEXT for one of their keys, in either case; the caller cannot leave
// without choosing. The key as configured (the first entry's when two differ only in case), or
// 0 without asking when no entry is in use.
char SelectProtocol(const DoorCall& call);
