#pragma once
// A user index remembered across other programs' work: the editor's compaction renumbers the
// users, so a record index taken at start-up may name somebody else later. Before writing a
// user record back at a remembered index, a program checks it here.

#include <cstdint>

#include "datastore/user_file.h"

// The index of the record of the user called name: rememberedIndex when the record there still
// carries that name (ASCII letter case ignored, as FindUser), else the index FindUser gives on
// the file as it is now (its header reread; the header copy of users is left alone), else -1.
// After a result of 0 or more m_pUser holds that record; after -1 its contents are unspecified.
//
// The file is either closed (it is opened in read mode and closed again) or open with
// ModeRead (and without ModeTruncate); an open file is closed and opened again in its mode, so
// that nothing its stream read before another program wrote the file is used, and stays open. Hold
// the DataStoreLock from this check until the write, so no compaction comes between them.
std::int32_t LocateUserRecord(UserFile& users, std::int32_t rememberedIndex, const char* name);
