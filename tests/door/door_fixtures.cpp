#include "tests/door/door_fixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

namespace doortest {

void PutLe(Bytes& bytes, std::size_t offset, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::uint32_t GetLe(const Bytes& bytes, std::size_t offset, int size) {
  if (offset + size > bytes.size()) {
    return 0;
  }
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

std::int32_t GetLeSigned(const Bytes& bytes, std::size_t offset, int size) {
  const std::uint32_t value = GetLe(bytes, offset, size);
  if (size == 2) {
    return static_cast<std::int16_t>(value);
  }
  return static_cast<std::int32_t>(value);
}

std::uint32_t Crc32Of(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
  }
  return ~crc;
}

Bytes RevisionHeader(const std::string& title, int revision) {
  Bytes header(83, '\0');
  const std::string text = "\n" + std::string(19, ' ') + "\xFE\xFE\xFE" + title + "\xFE\xFE\xFE\n";
  header.replace(0, text.size(), text);
  header[80] = '\x1A';
  PutLe(header, 81, static_cast<std::uint32_t>(revision), 2);
  return header;
}

DataFile::DataFile() : bytes_(kSize, '\0') {
  const Bytes header = RevisionHeader(" Quillboard Data File - Revision 2 ", 2);
  bytes_.replace(0, header.size(), header);
  // Created and reset on some earlier day, as a file in use would be.
  PutLe(bytes_, 83, 1996, 2);
  bytes_[85] = 1;
  bytes_[86] = 1;
  PutLe(bytes_, 91, 1996, 2);
  bytes_[93] = 1;
  bytes_[94] = 1;
}

DataFile& DataFile::TodayDate(Date date) {
  PutLe(bytes_, 87, static_cast<std::uint32_t>(date.year), 2);
  bytes_[89] = static_cast<char>(date.day);
  bytes_[90] = static_cast<char>(date.month);
  return *this;
}

DataFile& DataFile::UsesToday(std::int32_t uses) {
  PutLe(bytes_, 1115, static_cast<std::uint32_t>(uses), 4);
  return *this;
}

DataFile& DataFile::TodayMessages(std::int32_t count) {
  PutLe(bytes_, 1119, static_cast<std::uint32_t>(count), 4);
  return *this;
}

DataFile& DataFile::ResetMessages(int row, std::int32_t count) {
  PutLe(bytes_, 1123 + 4 * row, static_cast<std::uint32_t>(count), 4);
  return *this;
}

DataFile& DataFile::TotalMessages(int row, std::int32_t count) {
  PutLe(bytes_, 2147 + 4 * row, static_cast<std::uint32_t>(count), 4);
  return *this;
}

DataFile& DataFile::Slot(int slot, const std::string& text, int colour, std::int32_t writer,
                         int bbs, Date date, Time time) {
  const std::size_t at = SlotOffset(slot);
  bytes_.replace(at, 77, Bytes(77, '\0'));
  bytes_.replace(at, text.size(), text);
  PutLe(bytes_, at + 77, static_cast<std::uint32_t>(colour), 2);
  PutLe(bytes_, at + 79, static_cast<std::uint32_t>(writer), 4);
  PutLe(bytes_, at + 83, static_cast<std::uint32_t>(bbs), 2);
  PutLe(bytes_, at + 85, static_cast<std::uint32_t>(date.year), 2);
  bytes_[at + 87] = static_cast<char>(date.day);
  bytes_[at + 88] = static_cast<char>(date.month);
  bytes_[at + 89] = static_cast<char>(time.minute);
  bytes_[at + 90] = static_cast<char>(time.hour);
  bytes_[at + 91] = static_cast<char>(time.hundredths);
  bytes_[at + 92] = static_cast<char>(time.second);
  return *this;
}

Date DataFile::TodayDate() const {
  return {static_cast<int>(GetLe(bytes_, 87, 2)), static_cast<int>(GetLe(bytes_, 89, 1)),
          static_cast<int>(GetLe(bytes_, 90, 1))};
}

std::string DataFile::Text(int slot) const {
  const Bytes field = bytes_.substr(SlotOffset(slot), 77);
  return field.substr(0, field.find('\0'));
}

Date DataFile::SlotDate(int slot) const {
  const std::size_t at = SlotOffset(slot) + 85;
  return {static_cast<int>(GetLe(bytes_, at, 2)), static_cast<int>(GetLe(bytes_, at + 2, 1)),
          static_cast<int>(GetLe(bytes_, at + 3, 1))};
}

Time DataFile::SlotTime(int slot) const {
  const std::size_t at = SlotOffset(slot) + 89;
  return {static_cast<int>(GetLe(bytes_, at + 1, 1)), static_cast<int>(GetLe(bytes_, at, 1)),
          static_cast<int>(GetLe(bytes_, at + 3, 1)), static_cast<int>(GetLe(bytes_, at + 2, 1))};
}

Bytes UserRecord(const User& user) {
  Bytes record(114, '\0');
  record.replace(0, user.name.size(), user.name);
  record.replace(41, user.handle.size(), user.handle);
  record[82] = static_cast<char>(user.rights);
  PutLe(record, 92, user.messages, 2);
  PutLe(record, 110, Crc32Of(std::string_view(record).substr(0, 110)), 4);
  return record;
}

Bytes UserFile(const std::vector<User>& users) {
  Bytes file = RevisionHeader(" QUILLBOARD User File - Revision 2 ", 2) + Bytes(4, '\0');
  PutLe(file, 83, static_cast<std::uint32_t>(users.size()), 4);
  for (const User& user : users) {
    file += UserRecord(user);
  }
  return file;
}

std::int32_t UserCount(const Bytes& userFile) {
  return GetLeSigned(userFile, 83, 4);
}

StoredUser ReadUser(const Bytes& userFile, int index) {
  StoredUser user;
  const std::size_t at = 87 + 114 * static_cast<std::size_t>(index);
  if (at + 114 > userFile.size()) {
    return user;
  }
  const Bytes record = userFile.substr(at, 114);
  user.name = record.substr(0, record.find('\0'));
  const Bytes handle = record.substr(41, 41);
  user.handle = handle.substr(0, handle.find('\0'));
  user.rights = static_cast<std::uint8_t>(record[82]);
  user.messages = static_cast<std::uint16_t>(GetLe(record, 92, 2));
  auto date = [&](std::size_t o) {
    return Date{static_cast<int>(GetLe(record, o, 2)), static_cast<int>(GetLe(record, o + 2, 1)),
                static_cast<int>(GetLe(record, o + 3, 1))};
  };
  auto time = [&](std::size_t o) {
    return Time{static_cast<int>(GetLe(record, o + 1, 1)), static_cast<int>(GetLe(record, o, 1)),
                static_cast<int>(GetLe(record, o + 3, 1)),
                static_cast<int>(GetLe(record, o + 2, 1))};
  };
  user.lastOnDate = date(94);
  user.lastOnTime = time(98);
  user.lastWriteDate = date(102);
  user.lastWriteTime = time(106);
  user.crcOk = Crc32Of(record) == 0x2144DF1C;
  return user;
}

Bytes Door32Sys(const Caller& caller) {
  std::ostringstream out;
  out << "0\r\n-1\r\n38400\r\nTest BBS Software 1.0\r\n7\r\n"
      << caller.name << "\r\n"
      << caller.alias << "\r\n"
      << caller.security << "\r\n60\r\n"
      << caller.emulation << "\r\n1\r\n";
  return out.str();
}

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mday, local.tm_mon + 1};
}

std::vector<std::string> LogTexts(const Bytes& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    // "> hh:mm:ss  text"
    if (line.size() >= 12 && line[0] == '>') {
      lines.push_back(line.substr(12));
    }
  }
  return lines;
}

Bbs::Bbs(const Caller& caller, const std::string& config) {
  SetCaller(caller);
  SetConfig(config);
}

void Bbs::SetCaller(const Caller& caller) {
  dir_.WriteFile("DOOR32.SYS", Door32Sys(caller));
}

void Bbs::SetConfig(const std::string& config) {
  dir_.WriteFile("Quillbrd.Cfg", "; written by the test\r\n" + config);
}

std::unique_ptr<testkit::ProgramRun> Bbs::Start(const std::vector<std::string>& args,
                                                const std::vector<std::string>& env) {
  std::vector<std::string> all = {"/D", (dir_ / "DOOR32.SYS").string(), "/BBSNAME",
                                  "The Test Board"};
  all.insert(all.end(), args.begin(), args.end());
  return StartWithArgs(all, env);
}

testkit::ProgramOptions Bbs::DoorOptions(const std::vector<std::string>& args,
                                         const std::vector<std::string>& env) const {
  testkit::ProgramOptions options;
  options.program = testkit::BuiltProgram("quillboard");
  options.args = args;
  options.env = env;
  options.working_dir = dir_.Path().string();
  options.channel = testkit::Channel::kPty;
  options.feed = testkit::FeedMode::kCp437;
  return options;
}

std::unique_ptr<testkit::ProgramRun> Bbs::StartWithArgs(const std::vector<std::string>& args,
                                                        const std::vector<std::string>& env) {
  std::string error;
  auto run = testkit::ProgramRun::Start(DoorOptions(args, env), &error);
  EXPECT_NE(run, nullptr) << error;
  return run;
}

testing::AssertionResult WaitForMenu(testkit::ProgramRun& run, std::size_t from) {
  return run.WaitUntil(
      [&run, from](const testkit::VtermScreen& screen) {
        if (run.Output().find(kMenuPrompt, from) == std::string::npos) {
          return false;
        }
        const int row = screen.FindRow(kMenuPrompt);
        if (row == 0 || screen.CursorRow() != row) {
          return false;
        }
        // The key list ends in "] "; the cursor goes back there after the blanks that clear the
        // longest of the prompts.
        const std::string text = screen.RowText(row);
        const std::size_t end = text.find(']', text.find(kMenuPrompt));
        const int after = static_cast<int>(end) + 2;
        return end != std::string::npos && screen.CursorCol() >= after &&
               screen.CursorCol() <= after + 1;
      },
      "the menu prompt with its keys and the cursor after them");
}

std::vector<std::string> FakeTimeEnv(const std::string& when) {
  const char* library = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
  if (access(library, R_OK) != 0) {
    return {};
  }
  // The sanitizer runtime must come first in a sanitized build; libfaketime preloaded before
  // it is harmless for these runs.
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* current = std::getenv("ASAN_OPTIONS"); current != nullptr && *current) {
    asan += std::string(":") + current;
  }
  return {std::string("LD_PRELOAD=") + library, "FAKETIME=@" + when, "DONT_FAKE_MONOTONIC=1", asan};
}

}  // namespace doortest
