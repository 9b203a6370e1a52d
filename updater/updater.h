#pragma once
// quillboard-updater: converts QuilData.Dbf and QuilUser.Dbf in the current directory from
// revision 1 to revision 2, writing QuilData.Tmp and QuilUser.Tmp first and keeping the
// replaced files as QuilData.Old and QuilUser.Old.

class LocalConsole;

// Result codes; each but kOk has its message.
enum UpdaterCode {
  kOk = 0,
  kNoMemory = 1,
  kCannotOpenData = 2,
  kCannotOpenUsers = 3,
  kCannotOpenDataTmp = 4,
  kCannotOpenUsersTmp = 5,
  kCannotReadData = 6,
  kCannotReadUsers = 7,
  kCannotWriteDataTmp = 8,
  kCannotWriteUsersTmp = 9,
  kDataUpToDate = 10,
  kUsersUpToDate = 11,
  kUnsupportedData = 12,
  kUnsupportedUsers = 13,
  kCannotReplace = 14,  // a backup could not be made: the converted file waits as *.Tmp
};

// "Error: ..." for a code, "Error: Unknown error" for one without a message.
const char* UpdaterMessage(int code);

// One run under the data-store lock, its output on console. Returns the exit status: 0 when
// both files were converted, 1 when a file could not be opened or read (or memory ran out),
// else the code that ended the run.
int RunUpdater(LocalConsole& console);
