#include "door/interbbs/message_text.h"

#include "door/interbbs/payload_encoding.h"

std::string BuildMessageText(const FidoAddress& origin, const FidoAddress& destination,
                             std::uint32_t serial, const MessageTextIdentity& identity,
                             const std::uint8_t* record, std::size_t size) {
  std::string text = AddressKludges(origin, destination);
  text += KludgeLine(MsgidKludge(origin, serial));
  text += KludgeLine(PidKludge(identity));
  text += '$';
  text += EncodePayload(record, size);
  text += '$';
  return text;
}
