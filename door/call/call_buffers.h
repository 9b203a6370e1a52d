#pragma once
// The buffers of a call: reserved at start-up, released by the before-exit routine. A failed
// reservation is reported, never thrown, so start-up can end the call with its own message.
// The screens' buffers are the screens' own (door/screen/call_screen.h).

#include <cstddef>
#include <cstdint>

#include "door/call/door_call.h"

// Reserves TopCounts and TopNames with topTableLength entries, the rows the screen shows, and
// WallWriters with onelinerLines entries, zero-filled. False when memory ran out. The table
// keeps only the rows on show, however many users there are (the bulletins read the user file
// themselves); a table built by start-up's pass over the user file (StartupTopTable) is kept.
bool ReserveTopTableBuffers(DoorCall& call, int topTableLength, int onelinerLines);

// Makes TopCounts and TopNames hold at least entries entries, the new ones zero. False when
// memory ran out; the buffers then stay as they were.
bool GrowTopTableBuffers(DoorCall& call, std::size_t entries);

// Releases every buffer above and the held start-up table; harmless when nothing is reserved.
void ReleaseDoorBuffers(DoorCall& call);
