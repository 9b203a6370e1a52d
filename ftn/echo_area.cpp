#include "ftn/echo_area.h"

#include "ftn/jam_area.h"
#include "ftn/stored_message_area.h"

std::unique_ptr<EchoArea> OpenEchoArea(EchoAreaKind kind, const std::string& path) {
  switch (kind) {
    case EchoAreaKind::StoredMessages:
      return std::make_unique<StoredMessageArea>(path);
    case EchoAreaKind::Jam:
      return std::make_unique<JamArea>(path);
  }
  return nullptr;
}
