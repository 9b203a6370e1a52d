#pragma once
// Names of the door's files as sysops copy them from DOS: case-insensitive on a
// case-sensitive file system.

#include <string>

// The name to use for a fixed or configured file name: the exact name if it exists; else the
// entry of its directory whose name matches ignoring ASCII case (the first in byte order when
// several do); else the exact name, which a writer then creates. Only the last component is
// matched this way.
std::string ResolveFileName(const std::string& name);

// True when both names are equal ignoring the case of the ASCII letters.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b);
