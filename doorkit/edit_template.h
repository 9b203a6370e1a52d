#pragma once
// The template characters of KitEditField: what each field position accepts.

// The character to store when c is typed at a position with template character t, or 0 when
// the position does not accept it. previous is the character stored before this position
// (0 at the first one), used by 'M'.
char ApplyTemplate(char t, char c, char previous);
