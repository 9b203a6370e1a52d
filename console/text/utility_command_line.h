#pragma once
// The command line of the sysop's utilities (the editor and the updater). They take no
// arguments; "--help" or "-h" and "--version" are answered as Linux programs answer them, and
// anything else is refused with a hint, so that a mistyped option never starts a run.

#include <cstdio>
#include <optional>

struct UtilityIdentity {
  const char* command;  // "quillboard-editor"
  const char* title;    // "QUILLBOARD Editor", shown with the version
  const char* version;  // "1.10"
  const char* help;     // the whole --help text
};

// The status the program ends with when its arguments ask for no run: 0 after the help or the
// version (written to out), 2 after an unknown argument (one line on err). nullopt: no
// arguments, go on with the run.
std::optional<int> AnswerUtilityArguments(int argc, const char* const* argv,
                                          const UtilityIdentity& identity, std::FILE* out,
                                          std::FILE* err);
