#include "editor/user_record_screen.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "datastore/data_store_lock.h"
#include "datastore/user_index_check.h"
#include "datastore/user_record.h"
#include "editor/edit_field.h"
#include "editor/screen_text.h"

namespace {

constexpr std::uint8_t kLabelColour = 11;
constexpr std::uint8_t kValueColour = 31;
constexpr std::uint8_t kDeletedColour = 175;
constexpr int kValueColumn = 30;

// The fields of a record the editor shows and changes.
struct UserFields {
  std::string name;
  std::string handle;
  std::uint8_t rights = 0;
  std::uint16_t messages = 0;
};

UserFields TakeFields(const UserFile& users) {
  const UserRecordView record = users.Current();
  return UserFields{std::string(record.Name()), std::string(record.Handle()), record.Rights(),
                    record.Messages()};
}

// The rights in the order of the screen's labels 3 to 8.
constexpr std::uint8_t kRightBits[6] = {
    UserFile::kWriteOneliners, UserFile::kDeleteOneliners,   UserFile::kReplaceOneliners,
    UserFile::kViewBulletins,  UserFile::kDownloadBulletins, UserFile::kSendInterBbs,
};

void DrawLabels(Console& console) {
  static constexpr const char* kLabels[9] = {
      "1 - Name               :", "2 - Handle             :", "3 - Write Oneliners    :",
      "4 - Delete Oneliners   :", "5 - Replace Oneliners  :", "6 - View Bulletins     :",
      "7 - Download Bulletins :", "8 - Send InterBBS      :", "9 - Number of Messages :",
  };
  console.SetAttr(0x07);
  console.ClearWindow();
  PutAt(console, 21, 1, kLabelColour, "Record :");
  for (int i = 0; i < 9; ++i)
    PutAt(console, 5, 3 + i, kLabelColour, kLabels[i]);
  PutAt(console, 10, 14, 15, "'[' - Previous record     ']' - Next record     DEL - Delete");
  PutAt(console, 10, 15, 15, "'/' - Find a name or handle");
  PutAt(console, 5, 16, 8,
        "-=-=-=-=-=-=-=-=  Press 'ESC' to return to main menu  =-=-=-=-=-=-=-=-");
}

void DrawRecord(Console& console, std::int32_t record, const UserFields& fields, bool marked) {
  PutAt(console, kValueColumn, 1, kValueColour, Format("%8li", static_cast<long>(record)));
  PutAt(console, kValueColumn, 3, kValueColour, Format("%-40s", Showable(fields.name).c_str()));
  PutAt(console, kValueColumn, 4, kValueColour, Format("%-40s", Showable(fields.handle).c_str()));
  for (int i = 0; i < 6; ++i) {
    PutAt(console, kValueColumn, 5 + i, kValueColour,
          Format("%-3s", (fields.rights & kRightBits[i]) ? "YES" : "NO"));
  }
  PutAt(console, kValueColumn, 11, kValueColour, Format("%-5u", fields.messages));
  if (marked)
    PutAt(console, 61, 1, kDeletedColour, " Deleted ");
  else
    PutAt(console, 61, 1, 15, "         ");
}

// Writes the sysop's changes of one record back. A door may have credited the user or added
// users since the record was read, so under the lock the record is read again (and found again
// by name should it have moved) and only the fields the sysop changed are set on it.
bool SaveRecord(UserFile& users, std::int32_t record, const UserFields& original,
                const UserFields& edited) {
  DataStoreLock lock(users.FileName());
  const std::int32_t index = LocateUserRecord(users, record, original.name.c_str());
  if (index < 0)
    return false;
  if (edited.name != original.name)
    users.Current().SetName(edited.name.c_str());
  if (edited.handle != original.handle)
    users.Current().SetHandle(edited.handle.c_str());
  const std::uint8_t changedRights = edited.rights ^ original.rights;
  users.Current().SetRights(static_cast<std::uint8_t>((users.Current().Rights() & ~changedRights) |
                                                      (edited.rights & changedRights)));
  if (edited.messages != original.messages)
    users.Current().SetMessages(edited.messages);
  return users.WriteUser(index);
}

// Reads a record as the file holds it now: the file is opened again first, so that the stream
// serves nothing it read before a door wrote.
bool ReadFresh(UserFile& users, std::int32_t record) {
  users.Close();
  return users.Open(UserFile::kReadWriteMode) && users.ReadUser(record);
}

constexpr int kFindRow = 13;

// Asks for a part of a name on the find row; empty when the sysop gave none (Escape, Enter
// on an empty field).
std::string AskFindText(Console& console) {
  PutAt(console, 5, kFindRow, kLabelColour, "/ - Find               :");
  console.SetAttr(kValueColour);
  console.ShowCursor(true);
  std::string text;
  if (!EditField(console, &text, std::string(UserFile::kMaxName, '*'), kValueColumn, kFindRow,
                 false))
    text.clear();
  console.ShowCursor(false);
  return text;
}

void ClearFindRow(Console& console) {
  PutAt(console, 5, kFindRow, 0x07, std::string(Console::kCols - 5, ' '));
}

bool IsDoorUser(std::int32_t record, std::int32_t doorUser) {
  return doorUser >= 0 && record == doorUser;
}

bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [&](char a, char b) { return fold(a) == fold(b); }) != text.end();
}

}  // namespace

std::int32_t FindRecordByName(UserFile& users, std::int32_t from, std::int32_t count,
                              const std::string& part) {
  if (part.empty() || count <= 0)
    return -1;
  std::int32_t found = -1;
  // The records after from to the end, then from the first up to from itself.
  const auto look = [&](std::int32_t first, std::int32_t end) {
    users.ScanRecords(first, [&](const UserFile::RecordBlock& block) {
      for (std::int32_t r = 0; r < block.count && block.first + r < end; ++r) {
        const std::uint8_t* record = block.Record(r);
        if (users.IsValidRecord(record) &&
            (ContainsIgnoringAsciiCase(UserRecordView(record).Name(), part) ||
             ContainsIgnoringAsciiCase(UserRecordView(record).Handle(), part))) {
          found = block.first + r;
          return false;
        }
      }
      return block.first + block.count < end;
    });
  };
  const std::int32_t start = from + 1 < count ? from + 1 : 0;
  look(start, count);
  if (found < 0 && start > 0)
    look(0, start);
  return found;
}

std::uint16_t ParseMessageCount(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<std::uint16_t>(static_cast<unsigned long>(value) & 0xFFFF);
}

void UserRecordScreen(EditorSession& session) {
  Console& console = *session.console;
  UserFile& users = session.users;
  if (!users.Open(UserFile::kReadWriteMode))
    return;
  if (!users.ReadHeader() || users.GetRevision() != 2) {
    users.Close();
    return;
  }
  const std::int32_t count = users.GetUserCount();
  // Doors may have added users since the start; they can be marked too.
  const std::int32_t records = std::min(count, UserRecordsThatFit(session.names.users));
  if (!session.ReserveMarks(records)) {
    users.Close();
    return;
  }
  const std::int32_t doorUser = users.FindUser(kDoorUserName);
  DrawLabels(console);

  std::int32_t record = 0;
  while (true) {
    if (!ReadFresh(users, record))
      break;
    const UserFields original = TakeFields(users);
    UserFields fields = original;
    bool modified = false;
    const bool protectedRecord = IsDoorUser(record, doorUser);
    int key = 0;
    std::int32_t jump = -1;
    while (true) {
      DrawRecord(console, record, fields, session.IsMarked(record));
      key = ReadEditorKey(console);
      if (key == '[' || key == ']' || key == kKeyEscape || key == kKeyEndOfInput)
        break;
      if (key == '/') {
        const std::string part = AskFindText(console);
        jump = FindRecordByName(users, record, count, part);
        ClearFindRow(console);
        if (jump >= 0)
          break;
        if (!part.empty())
          PutAt(console, 5, kFindRow, kLabelColour, "No record holds \"" + Showable(part) + "\"");
      } else if (key == kKeyBackspace || key == 'S') {
        if (!protectedRecord)
          session.SetMarked(record, !session.IsMarked(record));
      } else if (key == '1' || key == '2') {
        if (protectedRecord)
          continue;
        std::string& text = key == '1' ? fields.name : fields.handle;
        std::string edited = text;
        console.SetAttr(kValueColour);
        console.ShowCursor(true);
        if (EditField(console, &edited, std::string(UserFile::kMaxName, 'A'), kValueColumn,
                      key == '1' ? 3 : 4, true)) {
          text = edited;
          modified = true;
        }
        console.ShowCursor(false);
      } else if (key >= '3' && key <= '8') {
        if (key == '3' && protectedRecord)
          continue;
        fields.rights ^= kRightBits[key - '3'];
        modified = true;
      } else if (key == '9') {
        if (protectedRecord)
          continue;
        std::string edited = std::to_string(fields.messages);
        console.SetAttr(kValueColour);
        console.ShowCursor(true);
        // Clear the old count so that a shorter number does not leave digits behind.
        console.GotoXY(kValueColumn, 11);
        console.PutText("     ");
        if (EditField(console, &edited, "99999", kValueColumn, 11, true)) {
          fields.messages = ParseMessageCount(edited);
          modified = true;
        }
        console.ShowCursor(false);
      }
    }
    if (modified)
      SaveRecord(users, record, original, fields);
    if (key == kKeyEscape || key == kKeyEndOfInput)
      break;
    if (count <= 0)
      break;
    ClearFindRow(console);
    if (jump >= 0)
      record = jump;
    else if (key == '[')
      record = record == 0 ? count - 1 : record - 1;
    else
      record = record == count - 1 ? 0 : record + 1;
  }
  users.Close();
}
