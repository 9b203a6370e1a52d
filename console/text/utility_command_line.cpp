#include "console/text/utility_command_line.h"

#include <string_view>

std::optional<int> AnswerUtilityArguments(int argc, const char* const* argv,
                                          const UtilityIdentity& identity, std::FILE* out,
                                          std::FILE* err) {
  if (argc < 2)
    return std::nullopt;
  // A help request anywhere wins, as it does for other programs.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(identity.help, out);
      return 0;
    }
    if (argument == "--version") {
      std::fprintf(out, "%s (%s) %s\n", identity.command, identity.title, identity.version);
      return 0;
    }
  }
  std::fprintf(err, "%s: unknown option '%s'; try '%s --help'\n", identity.command, argv[1],
               identity.command);
  return 2;
}
