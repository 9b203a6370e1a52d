#pragma once
// CallScreen: what the screens keep of one call beside its DoorCall: the view of the wall, the
// menu keys, the saved screens and the cells under the top table. The program owns one next to
// its call for the whole run and hands both to the screens and the hooks; the wall, the league,
// the bulletins and the downloads never see it.

#include <cstdint>
#include <vector>

// What the wall shows; ViewText at the start of the call.
enum WallView : std::uint8_t { ViewText = 0, ViewWriter = 1, ViewBbs = 2, ViewDateTime = 3 };

// The keys of the menu prompt: " / / / / / / / / / / / " with the usable keys at the even
// positions, cut after the last key written (BuildMenuKeys).
inline constexpr int kMenuKeysSize = 24;

// A whole screen as the kit saves it: cursor row, column, attribute, 0, then 80 x 25 cells of
// character and attribute.
inline constexpr int kScreenSaveBytes = 4 + 2 * 80 * 25;

// The cells under the names of the top table: 60 rows of 16 cells of 2 bytes.
inline constexpr int kNamesBackgroundRows = 60;
inline constexpr int kNamesBackgroundColumns = 16;
inline constexpr int kNamesBackgroundSize = kNamesBackgroundRows * kNamesBackgroundColumns * 2;

// Where the screens last saved a rectangle of cells (columns Left to Right, rows Top to Bottom);
// Saved is false until they did.
struct SavedCells {
  bool Saved = false;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct CallScreen {
  WallView ViewMode = ViewText;
  char MenuKeys[kMenuKeysSize] = " / / / / / / / / / / / ";
  // Reserved by ReserveScreenBuffers: empty until then, zero-filled after it. The two screen
  // saves hold kScreenSaveBytes each.
  std::vector<unsigned char> ScreenSave;
  std::vector<unsigned char> ChatScreenSave;
  std::vector<unsigned char> NamesBackground;
  // Where the cells under the top table's names (into NamesBackground) and counts (into
  // CountsBackground) were saved, so a redrawn table leaves no trace of a longer one.
  SavedCells NamesArea;
  SavedCells CountsArea;
  std::vector<unsigned char> CountsBackground;
};

// Reserves ScreenSave, ChatScreenSave and NamesBackground, zero-filled. False when memory ran
// out; what was reserved stays for ReleaseScreenBuffers.
bool ReserveScreenBuffers(CallScreen& screen);

// Releases the saved screens and cells; harmless when nothing is reserved.
void ReleaseScreenBuffers(CallScreen& screen);
