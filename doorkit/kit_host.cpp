#include "doorkit/kit_host.h"

#include <cstdlib>

namespace {

class MachineKitHost : public KitHost {
 public:
  KitTime Now() override { return std::chrono::steady_clock::now(); }
  void LogLine(const std::string&) override {}
  [[noreturn]] void EndProgram(int status) override { std::exit(status); }
};

}  // namespace

KitHost& MachineHost() {
  static MachineKitHost host;
  return host;
}
