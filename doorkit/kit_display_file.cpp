// Display files: ANSI, Avatar or plain text screens drawn by the sysop.
#include <string>

#include "base/file_names.h"
#include "base/whole_file.h"
#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"

namespace {

bool HasExtension(const std::string& name) {
  std::size_t slash = name.find_last_of('/');
  std::size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// A display file that is there but cannot be read (a folder, a FIFO, a read error) counts as
// missing, so the caller sees what a missing one brings; the log says why.
bool ReadWhole(const std::string& path, std::string& text) {
  const std::string resolved = ResolveFileName(path);
  std::string why;
  switch (ReadWholeFile(resolved, text, &why)) {
    case WholeFileRead::kRead:
      return true;
    case WholeFileRead::kMissing:
      return false;
    case WholeFileRead::kUnreadable:
      WriteLog("Error: Display file " + resolved + " " + why);
      return false;
  }
  return false;
}

// What is sent of a display file: up to the first 0x1A (what follows, such as a SAUCE record,
// is not art), with each bare LF made CR LF (a raw terminal would otherwise move down without
// returning). In an Avatar file the arguments of commands are left alone: a 0x1A or LF there
// is a colour or a row.
std::string ShownPart(const std::string& text, bool avatar) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  int arguments = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (arguments > 0) {
      --arguments;
      out.push_back(text[i]);
      continue;
    }
    if (c == 0x1A)
      break;
    if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
      out.push_back('\r');
    out.push_back(text[i]);
    if (!avatar)
      continue;
    if (c == 25) {
      arguments = 2;
    } else if (c == 22 && i + 1 < text.size()) {
      auto command = static_cast<unsigned char>(text[++i]);
      out.push_back(text[i]);
      arguments = command == 1 ? 1 : command == 8 ? 2 : 0;
    }
  }
  return out;
}

}  // namespace

bool KitDisplayFile(const char* name) {
  if (!name || !*name)
    return false;
  EnsureInit();
  const KitCaller& caller = Kit().Caller;
  std::string base = name;
  std::string text;
  bool avatarFile = false;
  bool found = false;
  if (HasExtension(base)) {
    found = ReadWhole(base, text);
    std::size_t dot = base.find_last_of('.');
    avatarFile = caller.Avatar && EqualsIgnoringAsciiCase(base.substr(dot), ".AVT");
  } else {
    struct Candidate {
      const char* extension;
      bool wanted;
    };
    const Candidate candidates[] = {
        {".AVT", caller.Avatar}, {".ANS", caller.Ansi || caller.Avatar}, {".ASC", true}};
    for (const Candidate& candidate : candidates) {
      if (candidate.wanted && ReadWhole(base + candidate.extension, text)) {
        found = true;
        avatarFile = std::string(candidate.extension) == ".AVT";
        break;
      }
    }
  }
  if (!found)
    return false;
  Send(ShownPart(text, avatarFile));
  Flush();
  return true;
}
