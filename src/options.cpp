#include "options.h"

#include <string_view>

#include "output.h"
#include "version.h"

namespace hanoi {
namespace {

constexpr std::string_view help =
    "Usage: hanoi [--help | --version]\n"
    "Solves the Tower of Hanoi puzzle with three pegs. For each number of\n"
    "disks read from standard input it writes the shortest sequence of moves\n"
    "that carries them from peg A to peg C, one move per line, and asks\n"
    "again; an answer of 0 or less, or the end of the input, ends it.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the dialogue ends, 1 when reading standard input or\n"
    "writing standard output fails, 2 for a wrong argument.\n";

constexpr int usage_error = 2;

}  // namespace

std::optional<int> answer_arguments(std::span<const char* const> arguments) {
  if (arguments.empty()) {
    return std::nullopt;
  }
  const std::string_view first = arguments.front();
  if (arguments.size() == 1 && first == "--help") {
    write_out(help);
    return 0;
  }
  if (arguments.size() == 1 && first == "--version") {
    write_out(version_line);
    return 0;
  }
  // The first argument that does not belong: --help and --version are
  // known only alone.
  const std::string_view unexpected =
      first == "--help" || first == "--version" ? arguments[1] : first;
  write_error({"hanoi: unexpected argument '", unexpected, "'\n",
               "Try 'hanoi --help' for more information.\n"});
  return usage_error;
}

}  // namespace hanoi
