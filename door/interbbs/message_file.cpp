#include "door/interbbs/message_file.h"

#include "base/file_names.h"
#include "door/interbbs/interbbs_assert.h"
#include "door/interbbs/interbbs_info.h"
#include "ftn/kludge_lines.h"

std::string JoinPath(const char* lpszPath, const char* lpszFilename) {
  INTERBBS_ASSERT(lpszPath != nullptr, "lpszPath != NULL");
  INTERBBS_ASSERT(lpszFilename != nullptr, "lpszFilename != NULL");
  std::string path = lpszPath;
  if (!path.empty() && path.back() != '/')
    path += '/';
  return path + lpszFilename;
}

bool WriteMessageFile(InterBbsInfo& info, const char* directory, std::uint32_t number,
                      const NetmailHeader& header, const std::string& text, bool* numberTaken) {
  std::string path = JoinPath(ResolveFileName(directory).c_str(), MessageFileName(number).c_str());
  StoredMessageResult result = WriteStoredMessage(path, header, text);
  if (numberTaken)
    *numberTaken = result == StoredMessageResult::NumberTaken;
  switch (result) {
    case StoredMessageResult::Success:
      info.SetLastResult(InterBbsResult::Success);
      return true;
    case StoredMessageResult::WriteError:
      info.SetLastResult(InterBbsResult::MessageWriteError);
      return false;
    default:
      info.SetLastResult(InterBbsResult::CannotOpenMessage);
      return false;
  }
}

InterBbsResult ReadMessageAt(const std::string& path, NetmailHeader& header, std::string* text,
                             const std::function<bool(const NetmailHeader&)>& textWanted) {
  std::string* const whole = text;
  bool textRead = false;
  const auto wanted = [&](const NetmailHeader& h) {
    textRead = !textWanted || textWanted(h);
    return textRead;
  };
  switch (ReadStoredMessage(path, kMaxMessageFileSize, header, whole, wanted)) {
    case StoredMessageResult::Success:
      if (text && textRead)
        ApplyControlLines(*text, header);
      return InterBbsResult::Success;
    case StoredMessageResult::CannotOpen:
      return InterBbsResult::CannotOpenMessage;
    default:
      return InterBbsResult::MessageReadError;
  }
}

bool ReadMessageFile(InterBbsInfo& info, const char* directory, std::uint32_t number,
                     NetmailHeader& header, std::string& text) {
  std::string path = ResolveFileName(
      JoinPath(ResolveFileName(directory).c_str(), MessageFileName(number).c_str()));
  InterBbsResult result = ReadMessageAt(path, header, &text);
  info.SetLastResult(result);
  return result == InterBbsResult::Success;
}
