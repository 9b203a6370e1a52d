#pragma once
// The door's keywords of Quillbrd.Cfg (settings.h lists them and how their values are read).

#include "door/config/settings.h"

// The kit's ConfigKeywordHook: applies one configuration line to DoorSettings() and
// DoorProtocolTable(). keyword is upper case, value trimmed (both zero-terminated; a null value
// counts as empty). Keywords that are not the door's are ignored, the kit's own among them.
void ApplyConfigKeyword(const char* keyword, const char* value);

// The same on the given settings and protocol table.
void ApplyConfigKeywordTo(Settings& settings, ProtocolTable& protocols, const char* keyword,
                          const char* value);
