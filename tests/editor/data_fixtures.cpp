#include "tests/editor/data_fixtures.h"

#include "tests/support/data_file_bytes.h"

namespace fixtures {

namespace {

// Every byte of a date and a time set to fill.
testkit::Date FilledDate(std::uint8_t fill) {
  return {fill | (fill << 8), fill, fill};
}

testkit::Time FilledTime(std::uint8_t fill) {
  return {fill, fill, fill, fill};
}

}  // namespace

std::uint32_t Crc32(const std::string& bytes) {
  return testkit::Crc32Of(bytes);
}

std::int32_t Int32At(const std::string& bytes, std::size_t offset) {
  return testkit::GetLeSigned(bytes, offset, 4);
}

std::int16_t Int16At(const std::string& bytes, std::size_t offset) {
  return static_cast<std::int16_t>(testkit::GetLeSigned(bytes, offset, 2));
}

std::string UserFileBytes(const std::vector<User>& users, std::int16_t revision) {
  std::vector<testkit::User> records;
  for (const User& user : users) {
    records.push_back({user.name, user.handle, user.rights, user.messages, FilledDate(user.stamp),
                       FilledDate(user.stamp), FilledTime(user.stamp), FilledTime(user.stamp)});
  }
  return testkit::UserFile(records, revision);
}

std::optional<std::vector<User>> ParseUserFile(const std::string& bytes) {
  if (bytes.size() < testkit::kUserHeaderSize || Int16At(bytes, 81) != 2)
    return std::nullopt;
  const std::int32_t count = testkit::UserCount(bytes);
  if (count < 0 || bytes.size() != testkit::UserRecordAt(count))
    return std::nullopt;
  std::vector<User> users;
  for (std::int32_t i = 0; i < count; ++i) {
    const testkit::StoredUser stored = testkit::ReadUser(bytes, i);
    if (!stored.crcOk)
      return std::nullopt;
    users.push_back({stored.name, stored.handle, stored.rights, stored.messages,
                     static_cast<std::uint8_t>(bytes[testkit::UserRecordAt(i) + 94])});
  }
  return users;
}

std::string WallBytes(const Wall& wall) {
  // CreatedDate and TodayDate: 2 March 2024.
  testkit::DataFile file;
  file.CreatedDate({2024, 2, 3}).TodayDate({2024, 2, 3}).ResetDate(0, {});
  file.UsesToday(wall.usesToday).TodayMessages(wall.todayMessages);
  for (int row = 0; row < 256; ++row) {
    file.ResetMessages(row, wall.resetMessages[row])
        .TotalMessages(row, wall.totalMessages[row])
        .TotalPackets(row, wall.totalPackets[row]);
  }
  for (std::size_t slot = 0; slot < wall.slots.size() && slot < 50; ++slot) {
    const Oneliner& o = wall.slots[slot];
    file.Slot(static_cast<int>(slot), o.text, o.colour, o.writer, o.bbs, FilledDate(wall.dateFill),
              FilledTime(wall.dateFill));
  }
  return file.bytes();
}

std::optional<Wall> ParseWall(const std::string& bytes) {
  const testkit::DataFile file(bytes);
  if (bytes.size() != testkit::DataFile::kSize || file.Revision() != 2)
    return std::nullopt;
  Wall wall;
  wall.usesToday = file.UsesToday();
  wall.todayMessages = file.TodayMessages();
  for (int row = 0; row < 256; ++row) {
    wall.resetMessages[row] = file.ResetMessages(row);
    wall.totalMessages[row] = file.TotalMessages(row);
    wall.totalPackets[row] = file.TotalPackets(row);
  }
  for (int slot = 0; slot < 50; ++slot) {
    wall.slots.push_back({file.Text(slot), static_cast<std::int16_t>(file.Colour(slot)),
                          file.Writer(slot), static_cast<std::int16_t>(file.Bbs(slot))});
  }
  return wall;
}

}  // namespace fixtures
