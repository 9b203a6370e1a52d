#pragma once
// The door kit: everything a door needs to talk to one caller on a BBS.
//
// A door sets the fields of Kit() it cares about, calls KitParseCommandLine and KitInit, and
// from then on reaches the caller only through the operations below. Rows and columns count
// from 1 on an 80 x 25 screen; colours are PC text attributes (foreground bits 0-3, background
// bits 4-6, blink bit 7). Every operation may end the program through KitExit when the caller
// is gone (status 2), the time limit is reached (3), the caller was inactive too long (4) or the
// sysop hung up (5); BeforeExitHook runs first in every case.
//
// Single-threaded: the kit services the connection, the clock, signals and the sysop's keys
// inside its own operations, and the hooks run from inside them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "doorkit/colour_name.h"

// What the kit knows of the caller, from the drop file and the kit's options (an option wins).
struct KitCaller {
  std::string UserName;   // real name
  std::string UserAlias;  // handle; the real name when the drop file has none
  std::string Location;   // where the caller calls from, may be empty
  std::uint16_t SecurityLevel = 0;
  bool Ansi = false;      // the terminal handles ANSI colours and cursor moves
  bool Avatar = false;    // the terminal handles Avatar level 0 (and then ANSI too)
  std::uint32_t Bps = 0;  // connection speed; 0 in local mode
  int Port = -1;          // serial port, 0 for the first; -1 in local mode
  unsigned Node = 1;
  std::string BbsName;
  std::string BbsDirectory;      // the directory the door was started in, ending in '/'
  int TimeLeft = 0;              // minutes left in this call, kept up to date by the kit
  std::uint8_t ProtocolKey = 0;  // the caller's transfer protocol; the kit leaves it at 0
};

// The one control record of the kit. Fields marked "before KitInit" are read there.
struct KitControl {
  // Identity, shown in the log (before KitInit).
  std::string ProgramName;
  std::string ProgramVersion;

  // Hooks. BeforeExitHook runs once at every end after KitInit. BeforeChatHook runs when the
  // sysop starts a chat, with ChatActive set; when it clears ChatActive the kit's own chat is
  // skipped (the hook has chatted itself) and AfterChatHook is not called by the kit.
  std::function<void()> BeforeExitHook;
  std::function<void()> BeforeChatHook;
  std::function<void()> AfterChatHook;
  // Called inside KitInit for every line of the configuration file, after the kit has handled
  // its own keywords: keyword in upper case, value trimmed.
  std::function<void(const char* keyword, const char* value)> ConfigKeywordHook;

  // The log (before KitInit). Lines are appended to LogFileName, one per KitLog.
  bool LogEnabled = false;
  std::string LogFileName = "Door.Log";
  // The first line a run writes to the log comes after a separator line with the date, the
  // program and its version and the run: "node N" and "call" or "local call" for a call, or
  // LogRunMode when it is set (a run without a caller, such as "/MAINT").
  std::string LogRunMode;

  // The configuration file (before KitInit). When ConfigFileEnabled is set, KitInit reads
  // ConfigFileName; when it cannot be opened, the name without its directory part is tried in
  // the current directory; when that fails too, the program ends with status 0.
  bool ConfigFileEnabled = false;
  std::string ConfigFileName;

  // Leave the local screen as it is at exit instead of clearing it (before KitInit).
  bool NoLocalClearAtExit = false;

  // The kit's own chat.
  std::string ChatBeginText = "Sysop breaking in for chat...\r\n\r\n";
  std::uint8_t ChatSysopColour = 14;
  std::uint8_t ChatUserColour = 11;
  bool ChatActive = false;

  // Time spent in KitRunProgram and KitSpawnShell is given back to the caller while set.
  bool FreezeTimeOnSpawn = false;

  // Seconds without a key after which the call ends with status 4; 0 switches the time-out
  // off. To suspend it: save the value, KitSetInactivityTimeout(0), run, and
  // KitSetInactivityTimeout(saved value) (set here directly, the time spent while it was off
  // counts unless a kit operation ran meanwhile).
  int InactivityTimeout = 300;

  KitCaller Caller;
};

KitControl& Kit();

// Takes the kit's options from the command line (see the README for the list) and ignores
// every other argument. The kit's help (/? or /HELP) and an option without its value print on
// standard output and end the program with status 1.
void KitParseCommandLine(int argc, char** argv);

// Reads the configuration file and the drop file, opens the connection, starts the log. Ends
// the program with status 0 and a message on the local console when the configuration file
// or the drop file cannot be read. Later operations call it when it has not run.
void KitInit();

// Runs BeforeExitHook (once), writes the last log line, gives the terminal back and ends the
// program with the errorlevel. hangUp closes the caller's connection first. A remote caller's
// terminal is left in plain colours with the cursor on a fresh line below the door's screen.
[[noreturn]] void KitExit(int errorlevel, bool hangUp = false);
// The last resort of a program after a failure nothing else caught: logs text and, once the kit
// is set up, ends through KitExit like every other end (BeforeExitHook, the terminals given back,
// "Call ended"). Called again while that end is under way (the hook failed as well), it gives the
// terminals back and ends at once. Before KitInit it only logs and ends.
[[noreturn]] void KitExitAfterFailure(const char* text, int status);

// Output. Everything sent is also interpreted by the kit's shadow screen.
void KitSetCursor(int row, int col);  // no move when either is below 1
void KitSetAttribute(std::uint8_t attribute);
void KitSetColour(int foreground, int background);  // attribute = fg + 16 * bg
void KitPutChar(char c);
void KitPutString(const char* text);
void KitRepeatChar(char c, int count);  // count 0-255
void KitClearScreen();
void KitClearToEndOfLine();
// printf-style, at most 512 bytes after formatting.
void KitPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text with ANSI sequences: obeyed by the shadow screen, and sent when remote is set. Without
// remote it is the sysop's alone: the local view of a remote call shows it at once, and in
// local mode, where the caller is the sysop, it is sent.
void KitPutEmulated(const char* text, bool remote = true);
// A name with a dot in its last component is used as is; otherwise NAME.AVT (Avatar callers),
// NAME.ANS (ANSI callers) and NAME.ASC are tried in that order. Names are matched ignoring
// case. The file is sent up to a 0x1A byte. False when no file could be read.
bool KitDisplayFile(const char* name);

// Input. Keys are bytes as the caller sends them (arrow keys as ESC [ A-D); Enter is 13
// whatever line end the terminal sends, Backspace 8 or 127.
void KitClearInput();
int KitGetKey(bool wait);  // 1-255; 0 when no key is waiting and wait is false
// Waits for one of the keys (letters in either case) and returns it as written in keys.
char KitGetAnswer(const char* keys);

// KitEditField flags.
constexpr unsigned kEditNoDrawFirst = 1;      // the field is not drawn before editing
constexpr unsigned kEditStartFromBuffer = 4;  // editing starts from the buffer's text

// Edits buffer (room for strlen(templ) + 1 bytes) in a field of strlen(templ) positions at
// row, col. Each template character says what its position accepts:
//   #  digit            %  digit or blank        ?  any character     *  blank or above
//   A  letter or blank  U  as A, in upper case   L  as A, in lower case
//   M  as A, upper case first and after a blank, '.', ',' or '-', else lower case
//   C  letter, blank, '*', ',', '.', '?', in upper case
//   X  letter, digit or blank
// Empty positions show as blank while editing in editColour; at the end the field is drawn
// in colour. True when the caller ended with Enter; Escape restores the buffer's text from
// before the edit and gives false.
bool KitEditField(char* buffer, const char* templ, int row, int col, std::uint8_t colour,
                  std::uint8_t editColour, char blank, unsigned flags);

// Screen contents. A saved screen is 4004 bytes: cursor row, cursor column, attribute, 0,
// then 80 x 25 cells of character and attribute, row by row.
constexpr int kScreenSaveSize = 4 + 2 * 80 * 25;
void KitSaveScreen(std::uint8_t* buffer);
void KitRestoreScreen(const std::uint8_t* buffer);  // redraws the caller's screen
// A rectangle, 2 bytes a cell (character, attribute) row by row; false when out of the screen.
bool KitGetText(int left, int top, int right, int bottom, std::uint8_t* cells);
bool KitPutText(int left, int top, int right, int bottom, const std::uint8_t* cells);

// The log: "> hh:mm:ss  text" (hour blank-padded). Nothing happens when the log is off. Works
// before KitInit too (a maintenance run without a caller).
void KitLog(const char* text);
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Child programs get the caller's connection as standard input and output, on blocking
// descriptors; everything is given back afterwards.
// Runs commandLine with /bin/sh -c, the terminal as it was before the kit; true when it ran.
bool KitSpawnShell(const char* commandLine);
// Runs program (searched in PATH when it has no '/') with args as its argument vector (args[0]
// is the name it sees; program itself when args is empty), the terminal in raw mode as a
// transfer program needs it. Its exit status, -1 when it could not be started, 128 + the signal
// when a signal ended it.
int KitRunProgram(const char* program, const std::vector<std::string>& args);

// Waits, still watching the connection and the sysop's keys.
void KitSleep(int milliseconds);

// Sets InactivityTimeout; the quiet time counts from now, so a time-out switched back on after
// a long time off (a slow task without the kit) does not end the call at once.
void KitSetInactivityTimeout(int seconds);
