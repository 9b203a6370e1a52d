#include "door/screen/top_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "door/wall/shown_text.h"
#include "doorkit/kit.h"

namespace {

constexpr int kNameColumns = 16;
constexpr int kCountColumns = 5;
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// Saves columns left to left + width - 1 from row top for rows rows into cells, as far as they
// lie on the screen; fixed buffers (NamesBackground) are used as they are, others sized here.
void SaveCells(int left, int width, int top, int rows, SavedCells& area,
               std::vector<unsigned char>& cells, bool sizeToFit) {
  area.Saved = false;
  area.Left = std::max(left, 1);
  area.Right = std::min(left + width - 1, kScreenColumns);
  area.Top = std::max(top, 1);
  area.Bottom = std::min(top + rows - 1, kScreenRows);
  if (area.Left > area.Right || area.Top > area.Bottom) {
    return;
  }
  const std::size_t size =
      static_cast<std::size_t>((area.Right - area.Left + 1) * (area.Bottom - area.Top + 1) * 2);
  if (sizeToFit) {
    cells.assign(size, 0);
  }
  if (cells.size() >= size) {
    area.Saved = KitGetText(area.Left, area.Top, area.Right, area.Bottom, cells.data());
  }
}

// Puts row of the area back as saved.
void RestoreRow(const SavedCells& area, const std::vector<unsigned char>& cells, int row) {
  if (!area.Saved || row < area.Top || row > area.Bottom) {
    return;
  }
  const std::size_t offset =
      static_cast<std::size_t>((row - area.Top) * (area.Right - area.Left + 1) * 2);
  KitPutText(area.Left, row, area.Right, row, cells.data() + offset);
}

}  // namespace

bool TopTableMayChange(const Settings& s) {
  return s.DECUSERONDELETE && Kit().Caller.SecurityLevel >= s.SYSOPSECURITY;
}

void SaveNamesBackground(const DoorCall& call, CallScreen& screen) {
  const Settings& s = call.Settings;
  const int rows = std::min<int>(s.TOPTABLELENGTH, kNamesBackgroundRows);
  SaveCells(s.NAMESX, kNameColumns, s.NAMESY, rows, screen.NamesArea, screen.NamesBackground,
            false);
  // The counts shrink too (10 becomes 9), so their cells are kept as well.
  SaveCells(s.TOPTABLEX, kCountColumns, s.TOPTABLEY, rows, screen.CountsArea,
            screen.CountsBackground, true);
}

void DrawTopTable(const DoorCall& call, const CallScreen& screen) {
  const Settings& s = call.Settings;
  const bool restore = TopTableMayChange(s);
  const int base = s.NAMECOLOUR > 8 ? s.NAMECOLOUR - 8 : s.NAMECOLOUR;
  const int length = std::min<int>(s.TOPTABLELENGTH, static_cast<int>(call.TopCounts.size()));
  for (int i = 0; i < length; ++i) {
    const int nameRow = s.NAMESY + i;
    if (restore) {
      RestoreRow(screen.NamesArea, screen.NamesBackground, nameRow);
    }
    if (call.TopCounts[i] > 0 && nameRow >= 1 && nameRow <= kScreenRows) {
      KitSetCursor(nameRow, s.NAMESX);
      KitSetAttribute(static_cast<std::uint8_t>(i == 0 ? base + 8 : base));
      const std::string name = ShownText(call.TopNames[i].data(), kNameColumns);
      KitPutString(name.c_str());
    }
    const int countRow = s.TOPTABLEY + i;
    if (restore) {
      RestoreRow(screen.CountsArea, screen.CountsBackground, countRow);
    }
    if (countRow >= 1 && countRow <= kScreenRows) {
      const unsigned count = call.TopCounts[i];
      const int digits = count >= 10000  ? 5
                         : count >= 1000 ? 4
                         : count >= 100  ? 3
                         : count >= 10   ? 2
                                         : 1;
      KitSetCursor(countRow, s.TOPTABLEX + 5 - digits);
      KitSetAttribute(static_cast<std::uint8_t>(i == 0 ? 15 : s.TOPTABLECOLOUR));
      KitPrintf("%u", count);
    }
  }
}
