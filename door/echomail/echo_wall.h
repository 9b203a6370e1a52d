#pragma once
// The echomail wall's two moves: the new posts of the echo area stored on the wall, and a
// oneliner written here posted to the area.

#include <cstdint>
#include <ctime>
#include <string>

#include "door/call/door_call.h"
#include "door/echomail/echo_config.h"
#include "door/wall/wall_log.h"
#include "ftn/echo_area.h"

// Posts read from the area per committed step.
inline constexpr std::size_t kEchoBatch = 100;

struct EchoCollection {
  bool read = false;  // the area was read to its end and everything read is committed
  int stored = 0;     // posts stored
  int skipped = 0;    // posts passed over (logged), this BBS's own not counted
};

// Under the data-store lock of the call's data files: reads the posts numbered above the
// door's last-read number, batch by batch, and stores each batch as one step (echo_store.h).
// Every post passed over gets a "Warning: " line; nothing is ever written to the area. Stops at
// the first batch that cannot be read or stored ("Error: " line), leaving it for the next run,
// and after maxBatches batches when that is not 0 (read is then false: the rest waits).
EchoCollection CollectEchoPosts(DoorCall& call, EchoArea& area, const EchoConfig& config,
                                const WallLog& log, int maxBatches = 0);

// The post of a oneliner written here: From and Author the writer, To IBBS1LINE, Source the
// source name, the oneliner with its colour as a pipe code in front, MSGID from the
// configured address and serial, CHRS CP437, a tear line and the origin line.
EchoMessage BuildEchoPost(const EchoConfig& config, const std::string& writer,
                          const std::string& source, const char* text, std::int16_t colour,
                          std::time_t now, std::uint32_t serial);

// Posts the oneliner to the area; logs what came of it. False when it was not posted.
bool PostEchoOneliner(EchoArea& area, const EchoConfig& config, const std::string& writer,
                      const std::string& source, const char* text, std::int16_t colour,
                      const WallLog& log);
