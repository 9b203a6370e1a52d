// quillboard: the oneliner door. A BBS starts it once per call; see door/door_startup.h.

#include <exception>
#include <string>

#include "door/door_startup.h"
#include "doorkit/kit.h"

namespace {

// A failure that nothing else caught ends the door with this status (quillboard(1)).
constexpr int kExitUnexpectedFailure = 70;

[[noreturn]] void EndAfterFailure(const char* what) {
  const std::string line = std::string("Error: Unexpected failure (") + what + ") - the door ends";
  try {
    KitExitAfterFailure(line.c_str(), kExitUnexpectedFailure);
  } catch (...) {
    // The end itself failed (in the exit hook, say): end at once.
    KitExitAfterFailure("Error: Unexpected failure while ending", kExitUnexpectedFailure);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunDoor(argc, argv);
  } catch (const std::exception& failure) {
    EndAfterFailure(failure.what());
  } catch (...) {
    EndAfterFailure("unknown");
  }
}
