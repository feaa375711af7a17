/*
 * Turns command-line arguments into one action and supplies the Portuguese texts that go with the
 * version, help and refusal outcomes. Nothing is printed here: callers get plain strings or a
 * CommandLine value.
 */
#include "command_line.h"

#include "app_config.h"

namespace veyra {

// Scanning goes on after an informational option, so a later bad argument still refuses the line:
// "--help --version" gives ShowHelp, but "--help foo" gives Refuse. No arguments leaves Run.
CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    if (argument == "--version" || argument == "-V") {
      // The first informational option wins, like most programs do.
      if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::ShowVersion;
    } else if (argument == "--help" || argument == "-h") {
      if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::ShowHelp;
    } else if (!argument.empty() && argument[0] == '-') {
      return {CommandLine::Action::Refuse, "opção desconhecida: " + argument};
    } else {
      // An empty argument also ends here, since the branch above tests for emptiness before
      // looking at the first character.
      return {CommandLine::Action::Refuse, "argumento inesperado: " + argument};
    }
  }
  return line;
}

std::string version_text() { return std::string(config::kProductName) + " " + std::string(config::kVersion); }

std::string help_text(const std::string& program) {
  return "Uso: " + program + " [OPÇÃO]\n" + std::string(config::kProductName) +
         " — controle de finanças pessoais.\n"
         "Sem opções, abre o aplicativo; se ele já estiver aberto, traz a janela dele para a frente.\n"
         "\n"
         "Opções:\n"
         "  -h, --help       mostra esta ajuda e sai\n"
         "  -V, --version    mostra o nome e a versão do produto e sai\n";
}

std::string refusal_hint(const std::string& program) { return "Use \"" + program + " --help\" para ver as opções."; }

}  // namespace veyra
