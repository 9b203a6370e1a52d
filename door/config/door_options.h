#pragma once
// The door's own command-line options. They are applied before Quillbrd.Cfg is read, so a
// keyword in the file wins over the option for the same setting.
//
//   /BAD path    BADWORDSFILENAME      /HFILE path  HELPSCREENFILENAME
//   /DEC         DECUSERONDELETE on    /EFILE path  ENTERSCREENFILENAME
//   /HANDLES     HANDLES on            /MFILE path  MAINSCREENFILENAME
//   /SYSOP n     SYSOPSECURITY         /TOP n       TOPTABLELENGTH (5 to 60)
//   /BSEC n      VIEWBBSSECURITY       /DSEC n      DOWNLOADBULLETINSECURITY
//   /ESEC n      ENTERSECURITY         /TSEC n      VIEWDATETIMESECURITY
//   /VSEC n      VIEWBULLETINSECURITY  /WSEC n      VIEWWRITERSECURITY
//   /WRITERSASCII, /WRITERSANSI, /WRITERSAVT, /NONASCII, /NONANSI, /NONAVT path: the bulletin
//   file names.
// "-" works like "/". Values are read like the keyword's kind.

#include <string>

#include "door/config/settings.h"

// Applies one option to settings. name is the argument without its "/" or "-"; value is the next
// argument, case unchanged, or nullptr after the last one (an option that needs a value then
// changes nothing). Names that are not the door's, the kit's among them, are ignored.
void ApplyDoorOptionTo(Settings& settings, const char* name, const char* value);

// Converts every argument after the program name to upper case in place and offers each one
// that begins with "/" or "-" to ApplyDoorOptionTo with the argument after it as its value (that
// argument is examined on its own as well). Run after the kit has taken its options.
void ScanDoorOptionsInto(Settings& settings, int argc, char** argv);

// The option list of the help mode: "\r\n\nCommand Line Options:\r\n\n" and two options a
// line, then /SOCKET and /UTF8 and a note on the serial options Linux ignores.
std::string DoorOptionsHelpText();
