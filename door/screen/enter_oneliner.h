#pragma once
// The caller's side of adding to the wall: typing the text and choosing its colour (storing it
// is the wall's StoreOneliner); and the farewell when the caller leaves without writing.

#include <cstdint>

#include "datastore/dos_date_time.h"
#include "door/call/door_call.h"
#include "door/wall/store_oneliner.h"

// On the enter screen: reads a oneliner into text (kOnelinerBufferSize bytes, zero-filled by
// the caller), lets the caller pick its colour when ONELINEFOREGROUNDCOLOUR is USERSELECT (else
// the fixed colour), stamps it with the local date and time and runs the bad-words filter over
// it. False, with nothing logged, when the caller left the field empty.
bool EnterOneliner(const DoorCall& call, char* text, std::int16_t* colour, DosDate* date,
                   DosTime* time);

// Edits text (kOnelinerBufferSize bytes; an old text shows in dark grey and editing starts
// from it) in a field of ONELINERLENGTH positions at column, row, each position taking what
// ONELINESPECIFIER allows. Control characters become blanks. True when text is not empty.
bool EditOnelinerText(const Settings& settings, char* text, int column, int row);

// The seven colour swatches under COLOURPROMPTTEXT; left and right arrows (0 and a scan code,
// or ESC [ D and ESC [ C) move the choice, wrapping at both ends, Enter takes it. 1 to 7.
int SelectOnelinerColour(const Settings& settings);
// Its two halves, around the dropping of keys typed ahead: the prompt, swatches and hint; and
// the choice itself, from the keys as they come.
void DrawColourChoices(const Settings& settings);
int ReadColourChoice(const Settings& settings);

// After a store that failed: the caller is told, under the field, that the oneliner could not be
// saved, and Enter ends the reading of it. (The reason is in the log.)
void ShowOnelinerNotSaved(const Settings& settings);
inline constexpr const char* kOnelinerNotSavedText = "Sorry! - Your oneliner could not be saved";

// Clears the box BOXLEFT, BOXTOP to BOXRIGHT, BOXBOTTOM and fades NEXTTIMETEXT in and out in its
// middle.
void ShowNextTime(const Settings& settings);
