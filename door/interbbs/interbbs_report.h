#pragma once
// The test report (/TEST): how the door sees its league set-up, written to Results.Txt in the
// current directory, with a line on the local console saying where it went.

#include "datastore/banner.h"
#include "door/interbbs/interbbs_info.h"

inline constexpr const char* kInterBbsReportFileName = "Results.Txt";

// Clears the console, writes the report and says so on the console; false (and an "Error: "
// line on the console) when the file cannot be created or written.
bool WriteInterBbsReport(const InterBbsInfo& info, bool interBbsActive, BannerConsole& console,
                         const char* fileName = kInterBbsReportFileName);
