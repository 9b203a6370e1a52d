#pragma once
// Adding a oneliner to the wall and crediting it to its writer: the caller's own oneliner in a
// call, and a league oneliner in a maintenance run.

#include <cstdint>
#include <string>

#include "datastore/dos_date_time.h"
#include "door/call/door_call.h"
#include "door/wall/wall_log.h"

// The text buffer of a oneliner: at most 76 characters and a zero byte, with room to spare.
inline constexpr int kOnelinerBufferSize = 78;

// Adds the oneliner to the call's data file and credits it to the writer's user record, both as
// one step (wall_step.h). Control characters of text are stored as blanks. True when both
// succeeded; each step's result is logged. A writer's record that cannot be read or written
// leaves the oneliner stored without its credit (false).
//
// writer is the index the writer's record had when it was found or added under writerName.
// The editor may have compacted the user file since, so the record at writer is first checked
// to still be that user's, and the user is found again by name when it is not. When the record
// at writer is somebody else's and writerName is nobody's any more, the oneliner is stored
// without a writer and nobody is credited.
bool StoreOneliner(DoorCall& call, const char* text, std::int16_t colour, std::int32_t writer,
                   const std::string& writerName, std::int16_t bbs, const DosDate& date,
                   const DosTime& time, bool interbbs, const WallLog& log);

// The credit alone: Messages up by one and both date and time stamps of the writer's record set
// to the given ones, the record read and written back under the data-store lock. False, logged,
// when the record cannot be read or written.
bool CreditWriter(DoorCall& call, std::int32_t writer, const DosDate& date, const DosTime& time,
                  const WallLog& log);
