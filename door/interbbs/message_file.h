#pragma once
// The league's message files in the netmail directory: the stored messages of ftn/, with the
// league's size limit and results. The mailer picks up what is written and drops what arrives
// in the same directory.

#include <cstdint>
#include <functional>
#include <string>

#include "door/interbbs/interbbs_result.h"
#include "ftn/netmail_header.h"
#include "ftn/stored_message.h"

class InterBbsInfo;

// No league message comes near this; larger files (the BBS's other mail) are never read whole.
inline constexpr std::int64_t kMaxMessageFileSize = 65535;

// directory and name joined with one "/", added only when directory does not end in one.
std::string JoinPath(const char* lpszPath, const char* lpszFilename);

// Creates message file number in directory (never an existing one) and writes the header and
// the text with its terminating zero; a short write deletes the file again. Results:
// CannotOpenMessage (numberTaken tells whether because the file exists), MessageWriteError.
bool WriteMessageFile(InterBbsInfo& info, const char* directory, std::uint32_t number,
                      const NetmailHeader& header, const std::string& text,
                      bool* numberTaken = nullptr);

// Reads message file number of directory (its name matched ignoring case): the header, with the
// control lines of the text applied to its addresses, and the text up to its end. Results:
// CannotOpenMessage, MessageReadError (shorter than a header, or above kMaxMessageFileSize).
bool ReadMessageFile(InterBbsInfo& info, const char* directory, std::uint32_t number,
                     NetmailHeader& header, std::string& text);

// The reading behind ReadMessageFile, on a path, in one open of the file. Without text only the
// header is read (and no control line applied); so too when textWanted is given and refuses the
// header as the file holds it, which leaves text empty. The file is read only when it is an
// ordinary file that no writer of this program holds.
InterBbsResult ReadMessageAt(const std::string& path, NetmailHeader& header, std::string* text,
                             const std::function<bool(const NetmailHeader&)>& textWanted = {});
