#include "door/config/door_options.h"

#include <cstdio>

#include "door/config/config_values.h"

namespace {

using ApplyValue = void (*)(Settings&, const char* value);

struct DoorOption {
  const char* name;
  ApplyValue apply;
};

// value is nullptr when the option is the last argument: options that need one then do nothing.
template <auto Field>
void SwitchOn(Settings& settings, const char*) {
  settings.*Field = true;
}

template <auto Field>
void SetPath(Settings& settings, const char* value) {
  if (value)
    CopyCut(settings.*Field, value);
}

template <auto Field>
void SetLevel(Settings& settings, const char* value) {
  if (value)
    settings.*Field = ReadSecurity(value);
}

// One level for downloading and for changing the protocol, as with the keyword.
void SetDownloadLevel(Settings& settings, const char* value) {
  if (!value)
    return;
  settings.DOWNLOADBULLETINSECURITY = ReadSecurity(value);
  settings.CHANGEPROTOCOLSECURITY = settings.DOWNLOADBULLETINSECURITY;
}

void SetTopCount(Settings& settings, const char* value) {
  if (!value)
    return;
  std::int16_t count = ReadNumber(value);
  if (count > 60)
    count = 60;
  if (count < 5)
    count = 5;
  settings.TOPTABLELENGTH = count;
}

using S = Settings;

constexpr DoorOption kDoorOptions[] = {
    {"BAD", SetPath<&S::BADWORDSFILENAME>},
    {"DEC", SwitchOn<&S::DECUSERONDELETE>},
    {"HANDLES", SwitchOn<&S::HANDLES>},
    {"HFILE", SetPath<&S::HELPSCREENFILENAME>},
    {"EFILE", SetPath<&S::ENTERSCREENFILENAME>},
    {"MFILE", SetPath<&S::MAINSCREENFILENAME>},
    {"SYSOP", SetLevel<&S::SYSOPSECURITY>},
    {"TOP", SetTopCount},
    {"WRITERSASCII", SetPath<&S::TOPWRITERSASCIIFILENAME>},
    {"WRITERSANSI", SetPath<&S::TOPWRITERSANSIFILENAME>},
    {"WRITERSAVT", SetPath<&S::TOPWRITERSAVATARFILENAME>},
    {"NONASCII", SetPath<&S::NONWRITERSASCIIFILENAME>},
    {"NONANSI", SetPath<&S::NONWRITERSANSIFILENAME>},
    {"NONAVT", SetPath<&S::NONWRITERSAVATARFILENAME>},
    {"BSEC", SetLevel<&S::VIEWBBSSECURITY>},
    {"DSEC", SetDownloadLevel},
    {"ESEC", SetLevel<&S::ENTERSECURITY>},
    {"TSEC", SetLevel<&S::VIEWDATETIMESECURITY>},
    {"VSEC", SetLevel<&S::VIEWBULLETINSECURITY>},
    {"WSEC", SetLevel<&S::VIEWWRITERSECURITY>},
};

void UpperCaseInPlace(char* text) {
  for (; *text; ++text) {
    if (*text >= 'a' && *text <= 'z')
      *text = static_cast<char>(*text - 'a' + 'A');
  }
}

struct HelpLine {
  const char* firstOption;
  const char* firstDescription;
  const char* secondOption;
  const char* secondDescription;
};

constexpr HelpLine kHelpLines[] = {
    {"/C [path]", "Config filename", "/D [path]", "Drop filename"},
    {"/N [node]", "BBS Node", "/G [N]", "Graphics on or off"},
    {"/B [bps]", "Baud rate", "/P [port]", "COM Port"},
    {"/ADDRESS [addr]", "COM Port address", "/IRQ [irq]", "COM Port IRQ"},
    {"/NOFOSSIL", "Disable FOSSIL", "/NOFIFO", "Disable FIFO"},
    {"/MAXTIME [time]", "Maximum time", "/SILENT", "Run in silient mode"},
    {"/BBSNAME [name]", "Name of the BBS", "/USERNAME [n]", "Name of user"},
    {"/TIMELEFT [n]", "User's time left", "/SECURITY [sec]", "User security level"},
    {"/LOCATION [n]", "User's location", "/LOCAL", "Local mode"},
    {"/BAD [path]", "Bad words filename", "/DEC", "Dec user count"},
    {"/HANDLES", "Use handles", "/SYSOP [sec]", "Sysop security"},
    {"/HFILE [path]", "Help filename", "/EFILE [path]", "Enter screen"},
    {"/BSEC [sec]", "View BBS security", "/DSEC [sec]", "Download security"},
    {"/ESEC [sec]", "Enter one security", "/TSEC [sec]", "View time security"},
    {"/VSEC [sec]", "View bull security", "/WSEC [sec]", "View who security"},
    {"/TOP [count]", "Top table count", "/MAINT", "Run in maint mode"},
    {"/TEST", "Run in test mode", "/? or /HELP", "Help page"},
};

// Options of the Linux door after the classic list: the connection and the character set; the
// serial port's settings mean nothing here, as a serial line reaches the door as standard I/O.
constexpr HelpLine kLinuxHelpLine = {"/SOCKET [fd]", "Caller's socket", "/UTF8",
                                     "Caller uses UTF-8"};
constexpr const char* kIgnoredOptionsNote =
    "    Accepted and ignored on Linux: /ADDRESS, /IRQ, /NOFOSSIL and /NOFIFO\r\n";

void AppendHelpLine(std::string& text, const HelpLine& line) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "    %-16s- %-20s%-16s- %s\r\n", line.firstOption,
                line.firstDescription, line.secondOption, line.secondDescription);
  text += buffer;
}

}  // namespace

void ApplyDoorOptionTo(Settings& settings, const char* name, const char* value) {
  if (!name)
    return;
  for (const DoorOption& option : kDoorOptions) {
    if (EqualsIgnoringCase(name, option.name)) {
      option.apply(settings, value);
      return;
    }
  }
}

void ScanDoorOptionsInto(Settings& settings, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!argv[i])
      continue;
    UpperCaseInPlace(argv[i]);
    if (argv[i][0] == '/' || argv[i][0] == '-')
      ApplyDoorOptionTo(settings, argv[i] + 1, i + 1 < argc ? argv[i + 1] : nullptr);
  }
}

std::string DoorOptionsHelpText() {
  std::string text = "\r\n\nCommand Line Options:\r\n\n";
  for (const HelpLine& line : kHelpLines) {
    AppendHelpLine(text, line);
  }
  AppendHelpLine(text, kLinuxHelpLine);
  return text + kIgnoredOptionsNote;
}
