#pragma once
// The outcome of the last league operation, kept in InterBbsInfo. Each keeps its number, which
// log lines and the sysop's scripts go by; 14 and 15 are not used.

#include <cstdint>

enum class InterBbsResult : std::uint8_t {
  Success = 0,
  FileError = 1,                // node table missing, or writing or deleting a message failed
  InvalidParameter = 2,         // a required name or buffer missing, or no program name
  OutOfMemory = 3,              // no memory for the node table or a message text
  InvalidMailer = 4,            // the mailer line is not FrontDoor
  InvalidInboundDirectory = 5,  // the inbound directory does not exist
  InvalidNetmailDirectory = 6,  // the netmail directory does not exist
  NetmailDirectoryMissing = 7,  // the netmail directory vanished before a send or receive
  CannotOpenSystemConfig = 8,
  CannotOpenNodeConfig = 9,
  CannotOpenMessage = 10,
  CannotReadSystemConfig = 11,  // the system configuration ends before its seventh line
  CannotReadNodeConfig = 12,    // the node configuration holds no complete entry
  MessageReadError = 13,        // a message file is shorter than it claims, or too large
  MessageWriteError = 16,       // writing a message file stopped short
  NoMoreMessages = 17,          // no message for this system is waiting
};
