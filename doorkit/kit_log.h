#pragma once
// The kit's log line format: ">", a blank, the hour (two places, blank-padded), ":", minutes,
// ":", seconds, two blanks, the text.

#include <ctime>
#include <string>

std::string FormatLogLine(const std::tm& time, const std::string& text);

// The line before a run's first line: "--- YYYY-MM-DD  program version  run ---". It starts
// with no ">", so a reader of the timed lines passes over it.
std::string FormatRunSeparator(const std::tm& date, const std::string& program,
                               const std::string& version, const std::string& run);

// Appends one line (with CR LF) to the file, opened for this line only so that several nodes
// can share the log. False when the file cannot be written.
bool AppendLogLine(const std::string& fileName, const std::string& line);
