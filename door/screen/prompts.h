#pragma once
// The prompt line of the main loop and the number typed after it.

#include "door/call/door_call.h"
#include "door/screen/call_screen.h"

enum PromptMode {
  PromptMenu = 0,
  PromptReplace = 1,
  PromptDelete = 2,
  PromptViewBulletin = 3,
  PromptDownloadBulletin = 4,
};

// Writes the mode's prompt text and option text (" [y/n/?] ", " [1, 2] ", " [01-20] ") at
// PROMPTX, PROMPTY in their colours, blanks out the rest of the widest of the five prompts and
// leaves the cursor where the answer is typed.
void ShowPrompt(const DoorCall& call, const CallScreen& screen, PromptMode mode);

// Reads a number of at most as many digits as largest has, at the cursor: 0 to largest - 1
// for 1 to largest typed, -1 for 0 or an empty field (cancel). A larger number is refused and
// the field offered again, empty.
int AskNumber(int largest);

// For the sysop's replace and delete (mode PromptReplace or PromptDelete): numbers the lines on
// show beside the wall while the prompt waits (01 for the top line, in the prompt's options
// colour, in the two columns that end at ONELINEX), shows the prompt and asks for one of them;
// the cells under the numbers are put back before it returns. AskNumber's answer.
int AskLineOnShow(const DoorCall& call, const CallScreen& screen, PromptMode mode);
