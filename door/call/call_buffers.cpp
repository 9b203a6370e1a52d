#include "door/call/call_buffers.h"

#include <algorithm>

#include "door/call/zeroed_buffer.h"

bool ReserveTopTableBuffers(DoorCall& call, int topTableLength, int onelinerLines) {
  const std::size_t entries = static_cast<std::size_t>(std::max(topTableLength, 0));
  const std::size_t lines = static_cast<std::size_t>(std::max(onelinerLines, 0));
  return ReserveZeroed(call.TopCounts, entries) && ReserveZeroed(call.TopNames, entries) &&
         ReserveZeroed(call.WallWriters, lines);
}

bool GrowTopTableBuffers(DoorCall& call, std::size_t entries) {
  return GrowZeroed(call.TopNames, entries) && GrowZeroed(call.TopCounts, entries);
}

void ReleaseDoorBuffers(DoorCall& call) {
  ReleaseBuffer(call.TopCounts);
  ReleaseBuffer(call.TopNames);
  ReleaseBuffer(call.StartupTopTable.Names);
  ReleaseBuffer(call.StartupTopTable.Counts);
  call.StartupTopTable.Held = false;
  ReleaseBuffer(call.WallWriters);
}
