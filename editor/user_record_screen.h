#pragma once
// The user screen: browses the user file record by record, edits names, handles, rights and the
// number of oneliners, and marks users for removal.

#include "editor/editor_session.h"

// Returns to the menu on Escape, or when the user file cannot be opened, is of another revision,
// or a record cannot be read (also one whose checksum does not match).
void UserRecordScreen(EditorSession& session);

// The index of the next record after from (from the first again after the last, from itself
// last) of the count records whose Name or Handle contains part, ASCII letters' case ignored;
// -1 when none does or part is empty. Records whose CRC-32 does not check are passed over.
std::int32_t FindRecordByName(UserFile& users, std::int32_t from, std::int32_t count,
                              const std::string& part);

// The name of the door's own user record, whose name, handle, write right, count and deletion
// mark the editor never changes.
inline constexpr const char* kDoorUserName = "Quillboard";

// The number typed into the "Number of Messages" field: a decimal number (sign and digits, the
// rest ignored), taken modulo 65536; an empty field is 0.
std::uint16_t ParseMessageCount(const std::string& text);
