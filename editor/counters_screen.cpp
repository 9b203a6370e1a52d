#include "editor/counters_screen.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_names.h"
#include "datastore/data_store_lock.h"
#include "datastore/data_store_step.h"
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

constexpr int kQuestionRow = 11;
constexpr const char* kResetQuestion =
    "Reset the wall and its counters? QuilData.Old keeps them. (Y/N)";

// Asks before the reset, on a row of its own; true for Y. The row is blank again afterwards.
bool ConfirmReset(Console& console) {
  PutAt(console, 10, kQuestionRow, 14, kResetQuestion);
  int key;
  do {
    key = ReadEditorKey(console);
  } while (key != 'y' && key != 'Y' && key != 'n' && key != 'N' && key != kKeyEscape &&
           key != kKeyEndOfInput);
  PutAt(console, 10, kQuestionRow, 0x07, std::string(std::string_view(kResetQuestion).size(), ' '));
  return key == 'y' || key == 'Y';
}

// Resets the wall in the file as it is now, so that what doors have added since the screen
// opened is not written over with the old image. The reset image replaces the file in one
// step that keeps the wall before it as QuilData.Old, as the compaction keeps QuilUser.Old.
bool ResetWallInFile(EditorSession& session) {
  const EditorFileNames& names = session.names;
  OnelinerFile& data = session.data;
  DataStoreLock lock(names.data);
  OnelinerFile current(names.data.c_str(), 0);
  // When the file cannot be read now, the image read when the screen opened is reset.
  OnelinerFile& target = current.Initialise() && ReadDataFile(current) ? current : data;
  ResetWall(target, CurrentDosStamp());
  const std::string staged = SiblingName(RealFileName(names.data), "QuilData.Stp");
  if (staged.size() > RecordFile::kMaxFileName)
    return false;  // a file object could not name it
  DataStoreStep step(lock);
  step.ReplaceFile(names.data, staged, names.dataOld);
  if (!step.Prepare() || !WriteWallTo(target, staged) || !step.Commit())
    return false;
  if (&target == &current)
    ReadDataFile(data);
  return true;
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
        if (row == 0 && ConfirmReset(console))
          ResetWallInFile(session);
        break;
      default:
        break;
    }
  }
}
