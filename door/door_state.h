#pragma once
// The door's program-wide state: the two data files it works with for the whole run, the values
// of the call set at start-up, and the buffers of the screens. One door process serves one caller,
// so these are plain globals; start-up fills them, the main loop and the screens read them, and
// the before-exit routine releases the buffers.

#include <array>
#include <cstdint>
#include <vector>

#include "datastore/oneliner_file.h"
#include "datastore/user_file.h"
#include "doorkit/kit.h"

// The oneliner data file ("QuilData.Dbf") and the user file ("QuilUser.Dbf"), both constructed
// with mode 0 before main runs; every operation passes its own open mode. Defined in one place,
// so the user file is destroyed first.
extern OnelinerFile OnelinerDataFile;
extern UserFile UserDataFile;

inline constexpr const char* kOnelinerDataFileName = "QuilData.Dbf";
inline constexpr const char* kUserDataFileName = "QuilUser.Dbf";
// The name of the door's own user record; it writes no oneliners of its own but is always in the
// user file, at index 0 of a fresh one.
inline constexpr const char* kDoorUserName = "Quillboard";

// The caller's rights as read from the caller's user record at start-up.
struct UserRights {
  bool WriteOneliners = false;
  bool DeleteOneliners = false;
  bool ReplaceOneliners = false;
  bool ViewBulletins = false;
  bool DownloadBulletins = false;
  bool SendInterBBS = false;
};

// Index of the door's own user record (left out of the top table, never modified through).
extern std::int32_t DoorUserIndex;
// Index of the caller's user record: the writer of the caller's oneliners.
extern std::int32_t CallerIndex;
// The caller's Messages as read at start-up (the "your lines" counter).
extern std::uint16_t CallerMessages;
extern UserRights CallerRights;

// InterBBS mode and this BBS's slot in the league (0 while inactive).
extern bool InterBbsActive;
extern std::uint16_t OwnNodeIndex;
// Entries of the transfer-protocol table in use.
extern int ProtocolCount;

// What the wall shows; ViewText at the start of the call.
enum WallView : std::uint8_t { ViewText = 0, ViewWriter = 1, ViewBbs = 2, ViewDateTime = 3 };
extern WallView ViewMode;

// The keys of the menu prompt: " / / / / / / / / / / / " with the usable keys at the even
// positions, cut after the last key written (BuildMenuKeys).
inline constexpr int kMenuKeysSize = 24;
extern char MenuKeys[kMenuKeysSize];

// True from the start of the main loop until the before-exit routine clears it.
extern bool MainLoopStarted;

// The cells under the names of the top table: 60 rows of 16 cells of 2 bytes.
inline constexpr int kNamesBackgroundRows = 60;
inline constexpr int kNamesBackgroundColumns = 16;
inline constexpr int kNamesBackgroundSize = kNamesBackgroundRows * kNamesBackgroundColumns * 2;
// A name of the top table or of a writer on the wall: 40 characters and a zero byte.
inline constexpr int kNameEntrySize = 41;
using NameEntry = std::array<char, kNameEntrySize>;

// Working buffers (ReserveWorkingBuffers): empty until reserved, zero-filled after it. The two
// screen saves hold kScreenSaveSize bytes each, as KitSaveScreen writes them.
extern std::vector<unsigned char> ScreenSave;
extern std::vector<unsigned char> ChatScreenSave;
extern std::vector<unsigned char> NamesBackground;
// Top-table buffers (ReserveTopTableBuffers).
extern std::vector<std::uint16_t> TopCounts;
extern std::vector<NameEntry> TopNames;
// One name per line of the wall on show: WallWriters[i - WindowStart] belongs to slot i.
extern std::vector<NameEntry> WallWriters;

// Reserves ScreenSave, ChatScreenSave and NamesBackground, zero-filled. False when memory ran
// out; what was reserved stays for ReleaseDoorBuffers.
bool ReserveWorkingBuffers();
// Reserves TopCounts and TopNames with max(userCount, topTableLength) entries and WallWriters
// with onelinerLines entries, zero-filled. False when memory ran out.
bool ReserveTopTableBuffers(std::int32_t userCount, int topTableLength, int onelinerLines);
// Releases every buffer above; harmless when nothing is reserved.
void ReleaseDoorBuffers();

// The number of oneliners on the wall: TotalMessages of row 0 capped at 50 (the full 32-bit
// counter; a negative one counts as none).
std::int32_t StoredCount(std::int32_t totalMessages);
// The first slot on show when onelinerLines lines fit: max(storedCount - onelinerLines, 0).
std::int32_t WindowStart(std::int32_t storedCount, int onelinerLines);
// The same two for the oneliner image now in OnelinerDataFile.
std::int32_t StoredCount();
std::int32_t WindowStart(int onelinerLines);

// Sets every value above back to the state before start-up and releases the buffers; for tests
// that run several calls in one process.
void ResetDoorState();
