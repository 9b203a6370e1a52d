#pragma once
// Which menu keys the caller may use: the one rule behind both the keys the menu prompt lists
// and the keys the main loop acts on. A key counts as usable only when it is set (an empty key
// value in the configuration leaves the key out instead of cutting the list short).

#include <cstdint>

#include "door/call/door_call.h"
#include "door/config/settings.h"
#include "door/screen/call_screen.h"

struct MenuAccess {
  bool Enter = false;           // YESKEY, and NOKEY listed beside it
  bool ViewWriter = false;      // VIEWWRITERKEY
  bool ViewBbs = false;         // VIEWBBSKEY
  bool ViewDateTime = false;    // VIEWDATETIMEKEY
  bool ViewBulletin = false;    // VIEWBULLETINKEY
  bool Download = false;        // DOWNLOADBULLETINKEY
  bool ChangeProtocol = false;  // CHANGEPROTOCOLKEY
  bool Replace = false;         // REPLACEKEY
  bool Delete = false;          // DELETEKEY
};

// True when at least one kind of either bulletin is switched on.
bool BulletinsEnabled(const Settings& settings);
// Bulletin 0 is Top Writers, 1 Non Writers.
bool BulletinEnabled(const Settings& settings, int bulletin);

MenuAccess MenuAccessFor(std::uint16_t securityLevel, const Settings& settings,
                         const UserRights& rights, int protocolCount);

// The menu prompt's key text: " / / / / / / / / / / / " with the usable keys at positions 0, 2,
// 4 ... in the order YESKEY, NOKEY, VIEWWRITERKEY, VIEWBBSKEY, VIEWDATETIMEKEY,
// VIEWBULLETINKEY, DOWNLOADBULLETINKEY, CHANGEPROTOCOLKEY, REPLACEKEY, DELETEKEY, HELPKEY, cut
// right after the last key written ("y/n/w/b/t/v/d/p/?" with the defaults).
void BuildMenuKeysInto(char (&keys)[kMenuKeysSize], const MenuAccess& access,
                       const Settings& settings);
