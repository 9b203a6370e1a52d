#include "door/menu_access.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

UserRights NewUserRights() {
  UserRights rights;
  rights.WriteOneliners = true;
  rights.ViewBulletins = true;
  rights.DownloadBulletins = true;
  rights.SendInterBBS = true;
  return rights;
}

std::string KeysFor(std::uint16_t level, const Settings& settings, const UserRights& rights,
                    int protocols) {
  char keys[kMenuKeysSize];
  BuildMenuKeysInto(keys, MenuAccessFor(level, settings, rights, protocols), settings);
  return keys;
}

}  // namespace

TEST(MenuKeys, ListTheKeysTheCallerMayUse) {
  struct Case {
    const char* name;
    std::function<void(Settings&, UserRights&, std::uint16_t& level, int& protocols)> change;
    const char* keys;
  };
  const Case cases[] = {
      {"defaults, one protocol", [](Settings&, UserRights&, std::uint16_t&, int&) {},
       "y/n/w/b/t/v/d/p/?"},
      {"no protocol", [](Settings&, UserRights&, std::uint16_t&, int& p) { p = 0; },
       "y/n/w/b/t/v/?"},
      {"no download right",
       [](Settings&, UserRights& r, std::uint16_t&, int&) { r.DownloadBulletins = false; },
       "y/n/w/b/t/v/?"},
      {"no view right",
       [](Settings&, UserRights& r, std::uint16_t&, int&) { r.ViewBulletins = false; },
       "y/n/w/b/t/d/p/?"},
      {"no write right",
       [](Settings&, UserRights& r, std::uint16_t&, int&) { r.WriteOneliners = false; },
       "w/b/t/v/d/p/?"},
      {"enter level above caller",
       [](Settings& s, UserRights&, std::uint16_t&, int&) { s.ENTERSECURITY = 101; },
       "w/b/t/v/d/p/?"},
      {"enter level equal to caller",
       [](Settings& s, UserRights&, std::uint16_t&, int&) { s.ENTERSECURITY = 100; },
       "y/n/w/b/t/v/d/p/?"},
      {"view thresholds",
       [](Settings& s, UserRights&, std::uint16_t&, int&) {
         s.VIEWWRITERSECURITY = 200;
         s.VIEWBBSSECURITY = 200;
         s.VIEWDATETIMESECURITY = 200;
         s.VIEWBULLETINSECURITY = 200;
       },
       "y/n/d/p/?"},
      {"download threshold covers the protocol key",
       [](Settings& s, UserRights&, std::uint16_t&, int&) {
         s.DOWNLOADBULLETINSECURITY = 200;
         s.CHANGEPROTOCOLSECURITY = 200;
       },
       "y/n/w/b/t/v/?"},
      {"every bulletin kind off",
       [](Settings& s, UserRights&, std::uint16_t&, int&) {
         s.TopWritersBulletins = 0;
         s.NonWritersBulletins = 0;
       },
       "y/n/w/b/t/?"},
      {"one bulletin kind is enough",
       [](Settings& s, UserRights&, std::uint16_t&, int&) {
         s.TopWritersBulletins = 0;
         s.NonWritersBulletins = kBulletinAvatar;
       },
       "y/n/w/b/t/v/d/p/?"},
      {"sysop level without edit rights",
       [](Settings&, UserRights&, std::uint16_t& level, int&) { level = 65535; },
       "y/n/w/b/t/v/d/p/?"},
      {"sysop with both edit rights",
       [](Settings&, UserRights& r, std::uint16_t& level, int&) {
         level = 65535;
         r.ReplaceOneliners = true;
         r.DeleteOneliners = true;
       },
       "y/n/w/b/t/v/d/p/r/e/?"},
      {"edit rights below the sysop level",
       [](Settings&, UserRights& r, std::uint16_t&, int&) {
         r.ReplaceOneliners = true;
         r.DeleteOneliners = true;
       },
       "y/n/w/b/t/v/d/p/?"},
      {"lowered sysop level, delete right only",
       [](Settings& s, UserRights& r, std::uint16_t&, int&) {
         s.SYSOPSECURITY = 50;
         r.DeleteOneliners = true;
       },
       "y/n/w/b/t/v/d/p/e/?"},
      {"nothing but help",
       [](Settings& s, UserRights& r, std::uint16_t&, int& p) {
         r = UserRights{};
         p = 0;
         s.VIEWWRITERSECURITY = s.VIEWBBSSECURITY = s.VIEWDATETIMESECURITY = 1000;
       },
       "?"},
      {"configured keys in their case",
       [](Settings& s, UserRights&, std::uint16_t&, int& p) {
         s.YESKEY = 'A';
         s.NOKEY = 'Q';
         s.HELPKEY = 'h';
         p = 0;
       },
       "A/Q/w/b/t/v/h"},
      {"an empty key value is left out",
       [](Settings& s, UserRights&, std::uint16_t&, int& p) {
         s.VIEWBBSKEY = 0;
         p = 0;
       },
       "y/n/w/t/v/?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    UserRights rights = NewUserRights();
    std::uint16_t level = 100;
    int protocols = 1;
    c.change(settings, rights, level, protocols);
    EXPECT_EQ(KeysFor(level, settings, rights, protocols), c.keys);
  }
}

TEST(MenuKeys, AllKeysFitTheText) {
  Settings settings;
  settings.SYSOPSECURITY = 0;
  UserRights rights = NewUserRights();
  rights.ReplaceOneliners = rights.DeleteOneliners = true;
  const std::string keys = KeysFor(0, settings, rights, 3);
  EXPECT_EQ(keys, "y/n/w/b/t/v/d/p/r/e/?");
  EXPECT_LT(keys.size(), static_cast<std::size_t>(kMenuKeysSize));
}
