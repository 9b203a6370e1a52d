#pragma once
// Who the caller is, from the drop file and the kit's options: an option wins over the drop
// file. Without a drop file (local mode) the caller is the sysop.

#include <string>

#include "doorkit/drop_file.h"
#include "doorkit/kit.h"
#include "doorkit/kit_options.h"

// Fills caller from drop (null in local mode) and options. The BBS name a configuration
// keyword put in caller before stays unless the drop file or an option gives one; the BBS
// directory is left to the caller of this function.
void FillCaller(KitCaller& caller, const KitOptions& options, const DropFileInfo* drop, bool local);

// The log line that names the caller at the start of a call. The name is cut to the 40
// characters a name has everywhere else, however long the drop file made it.
std::string CallerLogLine(const KitCaller& caller);
