#include "datastore/user_index_check.h"

#include "base/file_names.h"

namespace {

// Searches the file as it is now, through a file object of its own so that the caller's header
// copy stays as it was.
std::int32_t FindUserNow(const UserFile& users, const char* name) {
  UserFile current(users.FileName().c_str(), 0);
  if (!current.Initialise() || !current.Open(UserFile::kReadMode))
    return -1;
  std::int32_t index = -1;
  if (current.ReadHeader() && current.GetRevision() == 2)
    index = current.FindUser(name);
  current.Close();
  return index;
}

}  // namespace

std::int32_t LocateUserRecord(UserFile& users, std::int32_t rememberedIndex, const char* name) {
  if (!name)
    return -1;
  const bool openedHere = !users.IsOpen();
  if (openedHere) {
    if (!users.Open(UserFile::kReadMode))
      return -1;
  } else {
    // The stream may still hold bytes it read before another program wrote the file.
    const std::int16_t mode = users.GetMode();
    if (!(mode & UserFile::ModeRead) || (mode & UserFile::ModeTruncate))
      return -1;
    users.Close();
    if (!users.Open(mode))
      return -1;
  }
  std::int32_t index = -1;
  if (rememberedIndex >= 0 && users.ReadUser(rememberedIndex) &&
      EqualsIgnoringAsciiCase(std::string(users.Current().Name()), name)) {
    index = rememberedIndex;
  } else {
    index = FindUserNow(users, name);
    if (index >= 0 && !users.ReadUser(index))
      index = -1;
  }
  if (openedHere)
    users.Close();
  return index;
}
