#include "ftn/echo_area.h"

// Until the message bases are built, no area can be opened.
std::unique_ptr<EchoArea> OpenEchoArea(EchoAreaKind, const std::string&) {
  return nullptr;
}
