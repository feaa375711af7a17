// Reading the executable's command line: the informational options, and refusals of
// anything else before the application starts.
#include "command_line.h"

#include <gtest/gtest.h>

#include "app_config.h"

namespace veyra {
namespace {

using Action = CommandLine::Action;

// The first option decides and a later known one changes nothing: "--help --version" gives
// ShowHelp, the reverse order ShowVersion. An empty argument list means Run, and error stays empty
// in each of these cases.
TEST(CommandLine, KnownOptionsChooseTheirAction) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
  };
  const Case cases[] = {
      {{}, Action::Run},
      {{"--version"}, Action::ShowVersion},
      {{"-V"}, Action::ShowVersion},
      {{"--help"}, Action::ShowHelp},
      {{"-h"}, Action::ShowHelp},
      {{"--help", "--version"}, Action::ShowHelp},
      {{"--version", "--help"}, Action::ShowVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.error, "");
  }
}

// Matching is exact and case-sensitive, so "-V" is known but "-v" is refused. A leading dash
// selects the "opção desconhecida" text; the file name and the empty string get "argumento
// inesperado".
TEST(CommandLine, AnythingElseIsRefusedNamingTheCulprit) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--verbose"}, "opção desconhecida: --verbose"},
      {{"-v"}, "opção desconhecida: -v"},
      {{"--version=2"}, "opção desconhecida: --version=2"},
      {{"--"}, "opção desconhecida: --"},
      // A refusal is not hidden by an informational option before or after it.
      {{"--version", "--x"}, "opção desconhecida: --x"},
      {{"--x", "--help"}, "opção desconhecida: --x"},
      {{"extrato.json"}, "argumento inesperado: extrato.json"},
      {{""}, "argumento inesperado: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, Action::Refuse);
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLine, TextsNameTheProductVersionAndEveryOption) {
  EXPECT_EQ(version_text(), std::string(config::kProductName) + " " + std::string(config::kVersion));
  // The line above follows the constants by itself, but this literal has to be edited whenever the
  // product name or version changes.
  EXPECT_EQ(version_text(), "Veyra 4.6.2");
  const std::string help = help_text("veyra");
  // rfind with position 0 can match at the very start alone, which makes this a prefix test.
  EXPECT_EQ(help.rfind("Uso: veyra [OPÇÃO]\n", 0), 0u);
  for (const char* option : {"-h, --help", "-V, --version"}) EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(help.back(), '\n');
  // The program name is repeated as it was given, with its path.
  EXPECT_EQ(refusal_hint("/usr/bin/veyra"), "Use \"/usr/bin/veyra --help\" para ver as opções.");
}

}  // namespace
}  // namespace veyra
