#pragma once
// The part of the wall on show: the stored oneliners, and the slots that fit on the screen.

#include <cstdint>

#include "door/call/door_call.h"

// The number of oneliners on the wall: TotalMessages of row 0 capped at 50 (the full 32-bit
// counter; a negative one counts as none).
std::int32_t StoredCount(std::int32_t totalMessages);
// The first slot on show when onelinerLines lines fit: max(storedCount - onelinerLines, 0).
std::int32_t WindowStart(std::int32_t storedCount, int onelinerLines);
// The lines on show, which the sysop's replace and delete number from 1: the stored oneliners,
// at most onelinerLines of them.
int LinesOnShow(std::int32_t totalMessages, int onelinerLines);
// The same three for the oneliner image now in the call's data file.
std::int32_t StoredCount(const DoorCall& call);
std::int32_t WindowStart(const DoorCall& call, int onelinerLines);
int LinesOnShow(const DoorCall& call);
