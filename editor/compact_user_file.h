#pragma once
// The compaction of the user file at the end of the editor: the users marked for removal leave
// the file, the others close up.

#include "editor/editor_session.h"

// Under the data-store lock, in one step: copies every unmarked record of the user file as it is
// now (users doors added since the start included) to QuilUser.Tmp with its name, handle, rights
// and count (dates zero); renumbers the Writer of every oneliner in QuilData.Dbf to match (a
// removed writer becomes -1); keeps the previous user file as QuilUser.Old and puts the new one
// in its place. True when all of it succeeded; otherwise QuilUser.Dbf and QuilData.Dbf stay as
// they were.
bool CompactUserFile(EditorSession& session);
