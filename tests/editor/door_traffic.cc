// Stands in for door processes during the editor's tests: in the current directory it adds a
// new user and a oneliner per round, crediting the oneliner's writer the way a door does
// (remembered index checked by name under the lock), for callers "Door Caller A" to "E".
// It writes "round N" after each round and goes on until its standard input ends, then writes
// "done N" with the number of rounds, so a test stops it after what it wanted to overlap.
//
//   door_traffic PAUSE_MS

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "datastore/data_store_lock.h"
#include "datastore/dos_date_time.h"
#include "datastore/oneliner_file.h"
#include "datastore/user_file.h"
#include "datastore/user_index_check.h"

namespace {

// True once standard input has reached its end; never waits.
bool InputEnded() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0)
    return false;
  char byte;
  return read(STDIN_FILENO, &byte, 1) <= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  const int pauseMs = std::atoi(argv[1]);
  UserFile users("QuilUser.Dbf", 0);
  OnelinerFile data("QuilData.Dbf", 0);
  if (!users.Initialise() || !data.Initialise())
    return 1;
  std::int32_t remembered[5] = {-1, -1, -1, -1, -1};
  int round = 0;
  for (; !InputEnded(); ++round) {
    const int caller = round % 5;
    const std::string name = std::string("Door Caller ") + static_cast<char>('A' + caller);
    if (remembered[caller] < 0)
      remembered[caller] = users.FindOrAddUser(name.c_str(), nullptr, 0);
    const std::string newcomer = "New User " + std::to_string(round);
    if (users.FindOrAddUser(newcomer.c_str(), nullptr, 0) < 0) {
      std::fprintf(stderr, "cannot add %s\n", newcomer.c_str());
      return 1;
    }
    {
      DataStoreLock lock("QuilUser.Dbf");
      const std::int32_t index = LocateUserRecord(users, remembered[caller], name.c_str());
      if (index < 0) {
        std::fprintf(stderr, "lost %s\n", name.c_str());
        return 1;
      }
      remembered[caller] = index;
      users.Current().IncrementMessages();
      const std::string text = name + " #" + std::to_string(round);
      const DosStamp now = CurrentDosStamp();
      if (!data.AddOneliner(text.c_str(), 7, index, 0, now.date, now.time, false) ||
          !users.Open(UserFile::kUpdateMode) || !users.WriteUser(index)) {
        std::fprintf(stderr, "cannot store round %d\n", round);
        return 1;
      }
      users.Close();
    }
    std::printf("round %d\n", round + 1);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  std::printf("done %d\n", round);
  return 0;
}
