#include "doorkit/telnet_filter.h"

namespace {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kDont = 254;
constexpr int kMaxSubnegotiation = 1024;

}  // namespace

void TelnetFilter::Filter(std::string_view input, std::string& out) {
  for (char ch : input) {
    auto c = static_cast<std::uint8_t>(ch);
    switch (m_State) {
      case State::kData:
        if (c == kIac)
          m_State = State::kCommand;
        else
          out.push_back(ch);
        break;
      case State::kCommand:
        if (c == kIac) {
          out.push_back(ch);
          m_State = State::kData;
        } else if (c >= kWill && c <= kDont) {
          m_State = State::kOption;
        } else if (c == kSb) {
          m_State = State::kSubnegotiation;
          m_SubnegotiationBytes = 0;
        } else {
          m_State = State::kData;  // NOP, GA, AYT and the like: two bytes in all
        }
        break;
      case State::kOption:
        m_State = State::kData;
        break;
      case State::kSubnegotiation:
        if (++m_SubnegotiationBytes > kMaxSubnegotiation)
          m_State = State::kData;
        else if (c == kIac)
          m_State = State::kSubnegotiationIac;
        break;
      case State::kSubnegotiationIac:
        m_State = c == kSe ? State::kData : State::kSubnegotiation;
        break;
    }
  }
}
