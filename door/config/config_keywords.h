#pragma once
// The door's keywords of Quillbrd.Cfg (settings.h lists them and how their values are read).

#include <functional>

#include "door/config/random.h"
#include "door/config/settings.h"

// Applies one configuration line to the settings and protocol table; RANDOM as the oneliner
// colour draws from random. keyword is upper case, value trimmed (both zero-terminated; a null
// value counts as empty). Keywords that are not the door's are ignored, the kit's own among them.
void ApplyConfigKeywordTo(Settings& settings, ProtocolTable& protocols, RandomState& random,
                          const char* keyword, const char* value);

// The same as the kit's ConfigKeywordHook, on objects that outlive the hook.
using ConfigKeywordHook = std::function<void(const char* keyword, const char* value)>;
ConfigKeywordHook ConfigKeywordHookFor(Settings& settings, ProtocolTable& protocols,
                                       RandomState& random);
