#pragma once
// Stored message files ("<number>.msg"): the 190-byte NetmailHeader and the zero-terminated
// text, as a netmail folder or a *.msg echo area keeps them. Writers of this program hold an
// exclusive flock while they write; its readers refuse a file held so, and so never read half
// a message.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ftn/netmail_header.h"

// Tossers keep 1.msg as the folder's high-water mark and never send it, so numbering starts
// at 2.
inline constexpr std::uint32_t kFirstMessageNumber = 2;

enum class StoredMessageResult {
  Success,
  CannotOpen,   // missing, not an ordinary file, or held by a writer
  NumberTaken,  // the file to be created exists already
  ReadError,    // shorter than a header, larger than allowed, or a read stopped short
  WriteError,   // a write stopped short (the file is gone again)
};

// "12.msg" for 12.
std::string MessageFileName(std::uint32_t number);

// True when name ends in ".msg" in any letter case; number is then its leading digits (0 when
// it starts with none, at most 4294967295).
bool ParseMessageFileName(std::string_view name, std::uint32_t& number);

// One more than the highest number of the directory's message files, and at least
// kFirstMessageNumber.
std::uint32_t NextMessageNumber(const char* directory);

// Creates the file at path (never an existing one: NumberTaken) and writes the header and the
// text with its terminating zero; a short write deletes the file again (WriteError).
StoredMessageResult WriteStoredMessage(const std::string& path, const NetmailHeader& header,
                                       const std::string& text);

// Reads the file at path in one open: the header, and when text is given the text to the end of
// the file. Without text only the header is read; so too when textWanted is given and refuses
// the header, which leaves text empty. A file larger than maxFileSize gives its header and
// ReadError when its text is wanted. The file is read only when it is an ordinary file that no
// writer of this program holds.
StoredMessageResult ReadStoredMessage(
    const std::string& path, std::int64_t maxFileSize, NetmailHeader& header, std::string* text,
    const std::function<bool(const NetmailHeader&)>& textWanted = {});
