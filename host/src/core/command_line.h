// The options of the executable's command line, read before any window is made.
#pragma once

#include <string>
#include <vector>

namespace veyra {

struct CommandLine {
  enum class Action { Run, ShowVersion, ShowHelp, Refuse };
  Action action = Action::Run;
  std::string error;  // for Refuse: one line saying what was wrong
};

// Reads the arguments after the program name. The first one that is not a known
// option refuses the whole line: the application never starts on a half-understood
// command.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// "Veyra 4.6.2", from the build configuration.
std::string version_text();

// The usage text listing every option, ending with a line break.
std::string help_text(const std::string& program);

// The line that follows a refusal, pointing at the help.
std::string refusal_hint(const std::string& program);

// Exit code of a refused command line (the usual one for wrong usage).
inline constexpr int kUsageExitCode = 2;

}  // namespace veyra
