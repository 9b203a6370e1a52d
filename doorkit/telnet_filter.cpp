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
    switch (state_) {
      case State::kData:
        if (c == kIac)
          state_ = State::kCommand;
        else
          out.push_back(ch);
        break;
      case State::kCommand:
        if (c == kIac) {
          out.push_back(ch);
          state_ = State::kData;
        } else if (c >= kWill && c <= kDont) {
          state_ = State::kOption;
        } else if (c == kSb) {
          state_ = State::kSubnegotiation;
          subnegotiationBytes_ = 0;
        } else {
          state_ = State::kData;  // NOP, GA, AYT and the like: two bytes in all
        }
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSubnegotiation:
        if (++subnegotiationBytes_ > kMaxSubnegotiation)
          state_ = State::kData;
        else if (c == kIac)
          state_ = State::kSubnegotiationIac;
        break;
      case State::kSubnegotiationIac:
        state_ = c == kSe ? State::kData : State::kSubnegotiation;
        break;
    }
  }
}
