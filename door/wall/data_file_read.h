#pragma once
// Reading a data file's image (QuilData.Dbf) or header (QuilUser.Dbf) before a run works on it,
// the same way for a run with a caller and one without: what is under the name is looked at
// before it is opened, so something that is no plain file (a folder, a FIFO, a link to nothing)
// is never opened and never taken for a missing file. Each caller decides what a result means
// and runs it under the data-store lock.

#include "datastore/oneliner_file.h"
#include "datastore/user_file.h"

enum class DataFileRead {
  NoMemory,    // the file's buffers could not be had
  Missing,     // nothing of that name, or an empty file: nothing to lose; the file as
               // Initialise left it, of no revision (0)
  Read,        // read whole; GetRevision tells its revision
  Short,       // shorter than a whole image or header, but long enough that its revision came in
  Unreadable,  // there and not readable (no plain file, no permission, an I/O error, too short
               // to hold its revision): it must be kept as it is
};

// Initialises the file, then reads it (ReadContents or ReadHeader) when something is there.
DataFileRead ReadDataFile(OnelinerFile& file);
DataFileRead ReadDataFile(UserFile& file);
