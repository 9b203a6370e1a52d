#pragma once
// The test report (/TEST): how the door sees its league set-up, written to Results.Txt in the
// current directory, with a line on the local console saying where it went.

#include <string>

#include "door/interbbs/interbbs_info.h"

inline constexpr const char* kInterBbsReportFileName = "Results.Txt";

struct InterBbsReportResult {
  bool written = false;
  // The line (with its CR LF) the local console shows after the report: where it went, or an
  // "Error: " line when the file could not be created or written.
  std::string consoleLine;
};

// Writes the report; the program clears its console before and shows consoleLine after it.
InterBbsReportResult WriteInterBbsReport(const InterBbsInfo& info, bool interBbsActive,
                                         const char* fileName = kInterBbsReportFileName);
