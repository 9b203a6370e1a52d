#pragma once
// Removes telnet commands from the caller's input (RFC 854): IAC (255) followed by a command;
// WILL, WONT, DO and DONT take one option byte, SB ... IAC SE wraps a sub-negotiation, and
// IAC IAC is a data byte 255. Resumable: a command split over two reads is still removed.
// A sub-negotiation that runs past a bound no real option needs (line noise, a broken client)
// is given up, so that what follows reaches the door as keys again.
// Run in every remote mode, because even raw streams carry stray negotiation bytes.

#include <cstdint>
#include <string>
#include <string_view>

class TelnetFilter {
 public:
  // Appends the data bytes of input to out.
  void Filter(std::string_view input, std::string& out);

 private:
  enum class State { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationIac };
  State m_State = State::kData;
  int m_SubnegotiationBytes = 0;
};
