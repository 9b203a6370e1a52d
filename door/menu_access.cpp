#include "door/menu_access.h"

#include <cstring>

namespace {

constexpr std::uint8_t kAllKinds = kBulletinAscii | kBulletinAnsi | kBulletinAvatar;

}  // namespace

bool BulletinEnabled(const Settings& settings, int bulletin) {
  const std::uint8_t kinds =
      bulletin == 0 ? settings.TopWritersBulletins : settings.NonWritersBulletins;
  return (kinds & kAllKinds) != 0;
}

bool BulletinsEnabled(const Settings& settings) {
  return BulletinEnabled(settings, 0) || BulletinEnabled(settings, 1);
}

MenuAccess MenuAccessFor(std::uint16_t level, const Settings& s, const UserRights& rights,
                         int protocolCount) {
  MenuAccess access;
  const bool bulletins = BulletinsEnabled(s);
  const bool downloads = bulletins && rights.DownloadBulletins && protocolCount > 0;
  access.Enter = level >= s.ENTERSECURITY && rights.WriteOneliners;
  access.ViewWriter = level >= s.VIEWWRITERSECURITY;
  access.ViewBbs = level >= s.VIEWBBSSECURITY;
  access.ViewDateTime = level >= s.VIEWDATETIMESECURITY;
  access.ViewBulletin = level >= s.VIEWBULLETINSECURITY && bulletins && rights.ViewBulletins;
  access.Download = level >= s.DOWNLOADBULLETINSECURITY && downloads;
  access.ChangeProtocol = level >= s.CHANGEPROTOCOLSECURITY && downloads;
  const bool sysop = level >= s.SYSOPSECURITY;
  access.Replace = sysop && rights.ReplaceOneliners;
  access.Delete = sysop && rights.DeleteOneliners;
  return access;
}

void BuildMenuKeysInto(char (&keys)[kMenuKeysSize], const MenuAccess& access, const Settings& s) {
  std::memcpy(keys, " / / / / / / / / / / / ", kMenuKeysSize);
  int position = 0;
  auto add = [&](bool usable, char key) {
    if (usable && key != 0) {
      keys[position] = key;
      position += 2;
    }
  };
  add(access.Enter, s.YESKEY);
  add(access.Enter, s.NOKEY);
  add(access.ViewWriter, s.VIEWWRITERKEY);
  add(access.ViewBbs, s.VIEWBBSKEY);
  add(access.ViewDateTime, s.VIEWDATETIMEKEY);
  add(access.ViewBulletin, s.VIEWBULLETINKEY);
  add(access.Download, s.DOWNLOADBULLETINKEY);
  add(access.ChangeProtocol, s.CHANGEPROTOCOLKEY);
  add(access.Replace, s.REPLACEKEY);
  add(access.Delete, s.DELETEKEY);
  add(true, s.HELPKEY);
  // Ends right after the last key; with no key at all the text is empty.
  keys[position > 0 ? position - 1 : 0] = '\0';
}
