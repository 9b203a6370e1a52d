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

// The file a data file's name stands for: when name is a symbolic link (door directories that
// share one wall), the path of the file it finally names, so that a replacement goes there and
// the link stays; else name itself (also when the link leads nowhere).
std::string RealFileName(const std::string& name);

// otherName's last component in the directory of file ("/wall/QuilData.Dbf", "QuilData.Old":
// "/wall/QuilData.Old").
std::string SiblingName(const std::string& file, const std::string& otherName);
