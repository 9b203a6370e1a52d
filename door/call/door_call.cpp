/*
 * Joins the door directory and the two data file names, adding a slash only where one is missing,
 * and constructs both files with mode 0.
 */
#include "door/call/door_call.h"

namespace {

std::string InDirectory(const std::string& directory, const char* name) {
  if (directory.empty()) {
    return name;
  }
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace

DoorCall::DoorCall(const std::string& doorDirectory)
    : OnelinerDataFile(InDirectory(doorDirectory, kOnelinerDataFileName).c_str(), 0),
      UserDataFile(InDirectory(doorDirectory, kUserDataFileName).c_str(), 0) {}
