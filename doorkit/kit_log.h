#pragma once
// The kit's log line format: ">", a blank, the hour (two places, blank-padded), ":", minutes,
// ":", seconds, two blanks, the text.

#include <ctime>
#include <string>

std::string FormatLogLine(const std::tm& time, const std::string& text);

// Appends one line (with CR LF) to the file, opened for this line only so that several nodes
// can share the log. False when the file cannot be written.
bool AppendLogLine(const std::string& fileName, const std::string& line);
