#include "door/door_state.h"

#include <algorithm>
#include <cstring>
#include <new>

// Construction order matters: the user file is defined last so that it is destroyed first.
OnelinerFile OnelinerDataFile(kOnelinerDataFileName, 0);
UserFile UserDataFile(kUserDataFileName, 0);

std::int32_t DoorUserIndex = -1;
std::int32_t CallerIndex = -1;
std::uint16_t CallerMessages = 0;
UserRights CallerRights;

bool InterBbsActive = false;
std::uint16_t OwnNodeIndex = 0;
int ProtocolCount = 0;

WallView ViewMode = ViewText;
char MenuKeys[kMenuKeysSize] = " / / / / / / / / / / / ";
bool MainLoopStarted = false;

std::vector<unsigned char> ScreenSave;
std::vector<unsigned char> ChatScreenSave;
std::vector<unsigned char> NamesBackground;
std::vector<std::uint16_t> TopCounts;
std::vector<NameEntry> TopNames;
std::vector<NameEntry> WallWriters;

namespace {

// Replaces the contents of buffer by count zero elements; false when memory ran out.
template <typename T>
bool ReserveZeroed(std::vector<T>& buffer, std::size_t count) {
  try {
    std::vector<T> fresh(count, T{});
    buffer.swap(fresh);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

template <typename T>
void Release(std::vector<T>& buffer) {
  std::vector<T>().swap(buffer);
}

}  // namespace

bool ReserveWorkingBuffers() {
  return ReserveZeroed(ScreenSave, kScreenSaveSize) &&
         ReserveZeroed(ChatScreenSave, kScreenSaveSize) &&
         ReserveZeroed(NamesBackground, kNamesBackgroundSize);
}

bool ReserveTopTableBuffers(std::int32_t userCount, int topTableLength, int onelinerLines) {
  const std::size_t entries =
      static_cast<std::size_t>(std::max<std::int64_t>({userCount, topTableLength, 0}));
  const std::size_t lines = static_cast<std::size_t>(std::max(onelinerLines, 0));
  return ReserveZeroed(TopCounts, entries) && ReserveZeroed(TopNames, entries) &&
         ReserveZeroed(WallWriters, lines);
}

void ReleaseDoorBuffers() {
  Release(ScreenSave);
  Release(ChatScreenSave);
  Release(NamesBackground);
  Release(TopCounts);
  Release(TopNames);
  Release(WallWriters);
}

std::int32_t StoredCount(std::int32_t totalMessages) {
  return std::clamp<std::int32_t>(totalMessages, 0, 50);
}

std::int32_t WindowStart(std::int32_t storedCount, int onelinerLines) {
  return std::max<std::int32_t>(storedCount - onelinerLines, 0);
}

std::int32_t StoredCount() {
  return StoredCount(OnelinerDataFile.GetTotalMessages(0));
}

std::int32_t WindowStart(int onelinerLines) {
  return WindowStart(StoredCount(), onelinerLines);
}

void ResetDoorState() {
  DoorUserIndex = -1;
  CallerIndex = -1;
  CallerMessages = 0;
  CallerRights = UserRights{};
  InterBbsActive = false;
  OwnNodeIndex = 0;
  ProtocolCount = 0;
  ViewMode = ViewText;
  std::memcpy(MenuKeys, " / / / / / / / / / / / ", kMenuKeysSize);
  MainLoopStarted = false;
  ReleaseDoorBuffers();
}
