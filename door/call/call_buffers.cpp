#include "door/call/call_buffers.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Runs allocate; false when memory ran out on the way.
template <typename Allocation>
bool Allocated(Allocation allocate) {
  try {
    allocate();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// Replaces the contents of buffer by count zero elements; false when memory ran out.
template <typename T>
bool ReserveZeroed(std::vector<T>& buffer, std::size_t count) {
  return Allocated([&] {
    std::vector<T> fresh(count, T{});
    buffer.swap(fresh);
  });
}

template <typename T>
bool GrowZeroed(std::vector<T>& buffer, std::size_t count) {
  return Allocated([&] {
    if (buffer.size() < count) {
      buffer.resize(count);
    }
  });
}

template <typename T>
void Release(std::vector<T>& buffer) {
  std::vector<T>().swap(buffer);
}

}  // namespace

bool ReserveWorkingBuffers(DoorCall& call) {
  return ReserveZeroed(call.ScreenSave, kScreenSaveBytes) &&
         ReserveZeroed(call.ChatScreenSave, kScreenSaveBytes) &&
         ReserveZeroed(call.NamesBackground, kNamesBackgroundSize);
}

bool ReserveTopTableBuffers(DoorCall& call, std::int32_t /*userCount*/, int topTableLength,
                            int onelinerLines) {
  const std::size_t entries = static_cast<std::size_t>(std::max(topTableLength, 0));
  const std::size_t lines = static_cast<std::size_t>(std::max(onelinerLines, 0));
  return ReserveZeroed(call.TopCounts, entries) && ReserveZeroed(call.TopNames, entries) &&
         ReserveZeroed(call.WallWriters, lines);
}

bool GrowTopTableBuffers(DoorCall& call, std::size_t entries) {
  return GrowZeroed(call.TopNames, entries) && GrowZeroed(call.TopCounts, entries);
}

void ReleaseDoorBuffers(DoorCall& call) {
  Release(call.ScreenSave);
  Release(call.ChatScreenSave);
  Release(call.NamesBackground);
  Release(call.TopCounts);
  Release(call.TopNames);
  Release(call.StartupTopTable.Names);
  Release(call.StartupTopTable.Counts);
  call.StartupTopTable.Held = false;
  Release(call.WallWriters);
  Release(call.CountsBackground);
}
