#include "editor/counters_screen.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/file_names.h"
#include "datastore/data_store_lock.h"
#include "datastore/echo_state_file.h"
#include "editor/screen_text.h"

namespace {

constexpr std::uint8_t kLabelColour = 11;
constexpr std::uint8_t kValueColour = 31;

bool ReadDataFile(OnelinerFile& data) {
  if (!data.Open(OnelinerFile::kReadMode))
    return false;
  const bool read = data.ReadContents();
  data.Close();
  return read && data.GetRevision() == 2;
}

std::string Count(std::int32_t value) {
  return Format("%5lu", static_cast<unsigned long>(static_cast<std::uint32_t>(value)));
}

// The source BBSes of the wall's lines from the echo area, as QuilEcho.Dbf names them, in the
// order the wall shows them; empty without that file (a BBS outside the echomail wall).
std::string EchoSources(const OnelinerFile& data) {
  EchoState state;
  int dropped = 0;
  if (ReadEchoStateFile(SiblingName(data.FileName(), kEchoStateFileName), state, dropped) !=
      EchoStateRead::Read) {
    return std::string();
  }
  std::vector<std::int16_t> shown;
  std::string names;
  const std::int32_t total = data.GetTotalMessages(0);
  const int stored = total < 0 || total > OnelinerFile::kSlots ? OnelinerFile::kSlots : total;
  for (int slot = 0; slot < stored; ++slot) {
    const std::int16_t bbs = data.GetBbs(slot);
    const std::string name = bbs >= kFirstEchoBbs ? state.SourceName(bbs) : std::string();
    if (name.empty() || std::find(shown.begin(), shown.end(), bbs) != shown.end())
      continue;
    shown.push_back(bbs);
    names += (names.empty() ? "" : ", ") + name;
  }
  return names.empty() ? std::string("none") : names;
}

void DrawCounters(Console& console, const OnelinerFile& data, int row) {
  PutAt(console, 27, 1, kValueColour, Format("%3i", row));
  PutAt(console, 27, 3, kValueColour, Count(data.GetUsesToday()));
  PutAt(console, 27, 4, kValueColour, Count(data.GetTodayMessages()));
  PutAt(console, 27, 6, kValueColour, Count(data.GetResetMessages(row)));
  PutAt(console, 27, 7, kValueColour, Count(data.GetTotalMessages(row)));
  PutAt(console, 27, 8, kValueColour, Count(data.GetTotalPackets(row)));
  const std::string echo = EchoSources(data);
  if (!echo.empty()) {
    PutAt(console, 10, 10, kLabelColour, "Echo BBSes     :");
    // Cut to the row, and the rest of a longer list of before cleared.
    std::string shown = echo.substr(0, 52);
    shown.resize(52, ' ');
    PutAt(console, 27, 10, 15, shown);
  }
}

// Resets the wall in the file as it is now, so that what doors have added since the screen
// opened is not written over with the old image.
void ResetWallInFile(OnelinerFile& data) {
  DataStoreLock lock(data.FileName());
  OnelinerFile current(data.FileName().c_str(), 0);
  // When the file cannot be read now, the image read when the screen opened is reset.
  OnelinerFile& target = current.Initialise() && ReadDataFile(current) ? current : data;
  ResetWall(target, CurrentDosStamp());
  if (target.Open(OnelinerFile::kWriteMode)) {
    target.WriteContents();
    target.Close();
  }
  if (&target == &current)
    ReadDataFile(data);
}

}  // namespace

void ResetWall(OnelinerFile& data, const DosStamp& now) {
  data.SetUsesToday(0);
  data.SetTodayMessages(0);
  data.SetResetMessages(0, 0);
  data.SetTotalMessages(0, 0);
  data.SetTotalPackets(0, 0);
  data.SetResetDate(0, &now.date);
  for (int slot = 0; slot < OnelinerFile::kSlots; ++slot) {
    data.SetText(slot, "");
    data.SetWriter(slot, -1);
    data.SetBbs(slot, -1);
    data.SetDate(slot, now.date);
    data.SetTime(slot, now.time);
  }
}

void CountersScreen(EditorSession& session) {
  Console& console = *session.console;
  if (!ReadDataFile(session.data))
    return;
  console.SetAttr(0x07);
  console.ClearWindow();
  PutAt(console, 18, 1, kLabelColour, "Record :");
  PutAt(console, 10, 3, kLabelColour, "Uses Today     :");
  PutAt(console, 10, 4, kLabelColour, "Today Messages :");
  PutAt(console, 10, 6, kLabelColour, "Reset Messages :");
  PutAt(console, 10, 7, kLabelColour, "Total Messages :");
  PutAt(console, 10, 8, kLabelColour, "Total Packets  :");
  PutAt(console, 10, 13, 15, "'[' - Previous record     ']' - Next record     DEL - Reset");
  PutAt(console, 5, 15, 8,
        "-=-=-=-=-=-=-=-=  Press 'ESC' to return to main menu  =-=-=-=-=-=-=-=-");
  int row = 0;
  while (true) {
    DrawCounters(console, session.data, row);
    switch (ReadEditorKey(console)) {
      case '[':
        row = row == 0 ? OnelinerFile::kRows - 1 : row - 1;
        break;
      case ']':
        row = row == OnelinerFile::kRows - 1 ? 0 : row + 1;
        break;
      case kKeyEscape:
      case kKeyEndOfInput:
        return;
      case kKeyBackspace:
      case 'S':  // the Delete key's second code
        if (row == 0)
          ResetWallInFile(session.data);
        break;
      default:
        break;
    }
  }
}
