#include "ftn/kludge_lines.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr char kControl = '\x01';

// "2.00" for 2.0, whatever the locale's decimal point.
std::string VersionText(float version) {
  long hundredths = std::lround(static_cast<double>(version) * 100.0);
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%02ld", hundredths / 100, hundredths % 100);
  return text;
}

std::string ShortAddress(const FidoAddress& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
}

// Finds the first ^A tag; rest is the text from skip bytes after the ^A (empty when the text
// ends before that).
bool FindTag(std::string_view text, std::string_view tag, std::size_t skip,
             std::string_view& rest) {
  std::string needle = kControl + std::string(tag);
  std::size_t at = text.find(needle);
  if (at == std::string_view::npos)
    return false;
  rest = at + skip <= text.size() ? text.substr(at + skip) : std::string_view();
  return true;
}

}  // namespace

std::string KludgeLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 2);
  line += kControl;
  line += text;
  line += '\r';
  return line;
}

std::string AddressKludges(const FidoAddress& origin, const FidoAddress& destination) {
  std::string text;
  if (destination.point != 0)
    text += KludgeLine("TOPT " + std::to_string(destination.point));
  if (origin.point != 0)
    text += KludgeLine("FMPT " + std::to_string(origin.point));
  if (destination.zone != origin.zone)
    text += KludgeLine("INTL " + ShortAddress(destination) + " " + ShortAddress(origin));
  return text;
}

std::string MsgidKludge(const FidoAddress& origin, std::uint32_t serial) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(serial));
  std::string msgid = "MSGID: " + ShortAddress(origin);
  if (origin.point != 0)
    msgid += "." + std::to_string(origin.point);
  return msgid + " " + hex;
}

std::string PidKludge(const ProgramIdentity& identity) {
  std::string version = VersionText(identity.programVersion);
  return identity.buildNumber != 0 ? "PID: " + identity.programName + " " + version + "b" +
                                         std::to_string(identity.buildNumber)
                                   : "PID: " + identity.programName + " v" + version;
}

void ApplyControlLines(std::string_view text, NetmailHeader& header) {
  std::size_t end = text.find('\0');
  if (end != std::string_view::npos)
    text = text.substr(0, end);

  std::string_view rest;
  if (FindTag(text, "MSGID:", 8, rest)) {
    std::uint16_t* const fields[] = {&header.origZone, &header.origNet, &header.origNode};
    ScanNumberFields(rest, ":/", fields, 3);
    header.origPoint = 0;
    header.destZone = header.origZone;
    header.destPoint = 0;
  }
  if (FindTag(text, "INTL", 6, rest)) {
    std::uint16_t* const fields[] = {&header.destZone, &header.destNet, &header.destNode,
                                     &header.origZone, &header.origNet, &header.origNode};
    ScanNumberFields(rest, ":/ :/", fields, 6);
  }
  if (FindTag(text, "FMPT", 6, rest)) {
    std::uint16_t* const fields[] = {&header.origPoint};
    ScanNumberFields(rest, "", fields, 1);
  }
  if (FindTag(text, "TOPT", 6, rest)) {
    std::uint16_t* const fields[] = {&header.destPoint};
    ScanNumberFields(rest, "", fields, 1);
  }
}
