#pragma once
// The text of a stored echomail message: kludge lines (^A, the kludge, CR) at its start, then
// the body lines, each ended by CR, with the tear line, origin line, SEEN-BY and ^APATH lines
// among them as the tosser left them.

#include <string>
#include <string_view>
#include <vector>

// Splits text (up to its first zero byte): the lines at its start that begin with ^A are
// kludges, given without the ^A and the line end (CR, CR LF or LF); the rest is the body as
// stored.
void SplitEchoText(std::string_view text, std::vector<std::string>& kludges, std::string& body);

// The kludges as ^A lines, then the body. Bytes a stored text cannot hold are left out: zero
// bytes anywhere, and line ends inside a kludge.
std::string JoinEchoText(const std::vector<std::string>& kludges, std::string_view body);
