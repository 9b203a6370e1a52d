#pragma once
// The caller's side of adding to the wall: typing the text, choosing its colour, storing it and
// crediting the writer; and the farewell when the caller leaves without writing.

#include <cstdint>

#include "datastore/dos_date_time.h"

// The text buffer of a oneliner: at most 76 characters and a zero byte, with room to spare.
inline constexpr int kOnelinerBufferSize = 78;

// On the enter screen: reads a oneliner into text (kOnelinerBufferSize bytes, zero-filled by
// the caller), lets the caller pick its colour when ONELINEFOREGROUNDCOLOUR is USERSELECT (else
// the fixed colour), stamps it with the local date and time and runs the bad-words filter over
// it. False, with nothing logged, when the caller left the field empty.
bool EnterOneliner(char* text, std::int16_t* colour, DosDate* date, DosTime* time);

// Edits text (kOnelinerBufferSize bytes; an old text shows in dark grey and editing starts
// from it) in a field of ONELINERLENGTH positions at column, row, each position taking what
// ONELINESPECIFIER allows. Control characters become blanks. True when text is not empty.
bool EditOnelinerText(char* text, int column, int row);

// The seven colour swatches under COLOURPROMPTTEXT; left and right arrows (0 and a scan code,
// or ESC [ D and ESC [ C) move the choice, wrapping at both ends, Enter takes it. 1 to 7.
int SelectOnelinerColour();
// Its two halves, around the dropping of keys typed ahead: the prompt, swatches and hint; and
// the choice itself, from the keys as they come.
void DrawColourChoices();
int ReadColourChoice();

// Adds the oneliner to the data file and credits it to the writer's user record (Messages up by
// one, both date and time stamps set to the oneliner's), the record read and written back under
// the data-store lock. Control characters of text are stored as blanks. True when both
// succeeded; each failure is logged.
//
// With writerName (the name the writer's record was found or added under), the record at
// writer is first checked to still be that user's, and the user is found again by name when
// the editor has compacted the file since; without it the record at writer is credited as is.
bool StoreOneliner(const char* text, std::int16_t colour, std::int32_t writer, std::int16_t bbs,
                   const DosDate& date, const DosTime& time, bool interbbs,
                   const char* writerName = nullptr);

// Clears the box BOXLEFT, BOXTOP to BOXRIGHT, BOXBOTTOM and fades NEXTTIMETEXT in and out in its
// middle.
void ShowNextTime();
