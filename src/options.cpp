#include "options.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "output.h"
#include "version.h"

namespace hanoi {
namespace {

constexpr std::string_view help =
    "Usage: hanoi [--help | --version | --draw] [--]\n"
    "Solves the Tower of Hanoi puzzle with three pegs. For each number of\n"
    "disks read from standard input it writes the shortest sequence of moves\n"
    "that carries them from peg A to peg C, one move per line, and asks\n"
    "again; an answer of 0 or less, or the end of the input, ends it.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --draw     picture the pegs after every move (12 disks or fewer)\n"
    "  --         end the options; no argument may follow\n"
    "\n"
    "Of --help and --version, the first one given is answered.\n"
    "Exit status: 0 when the dialogue ends, 1 when reading standard input or\n"
    "writing standard output fails, 2 for a wrong argument.\n";

constexpr int usage_error = 2;

// Adds `argument` to `message` as it can be shown between quotes on one
// line: control characters and the backslash escaped as in C, every other
// byte (UTF-8 included) as it is.
void add_shown(error_message& message, std::string_view argument) {
  // The control characters that C names by a letter, and those letters.
  constexpr std::string_view named = "\a\b\t\n\v\f\r";
  constexpr std::string_view letters = "abtnvfr";
  constexpr std::string_view hex_digits = "0123456789abcdef";
  constexpr unsigned first_printable = 0x20;
  constexpr unsigned del = 0x7f;
  constexpr unsigned bits_per_digit = 4;
  constexpr unsigned low_digit = 0xf;
  for (const char& c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      message.add("\\\\");
    } else if (const std::size_t at = named.find(c);
               at != std::string_view::npos) {
      const std::array<char, 2> escape{'\\', letters[at]};
      message.add({escape.data(), escape.size()});
    } else if (byte < first_printable || byte == del) {
      const std::array<char, 4> escape{'\\', 'x',
                                       hex_digits[byte >> bits_per_digit],
                                       hex_digits[byte & low_digit]};
      message.add({escape.data(), escape.size()});
    } else {
      message.add({&c, 1});
    }
  }
}

}  // namespace

request answer_arguments(std::span<const char* const> arguments) {
  // Read left to right up to "--": every argument must be known before
  // anything is written to standard output.
  std::string_view answer;  // the first of --help and --version
  bool draw = false;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && argument == "--draw") {
      draw = true;
    } else if (!options_ended &&
               (argument == "--help" || argument == "--version")) {
      if (answer.empty()) {
        answer = argument;
      }
    } else {
      error_message message;
      message.add("hanoi: unexpected argument '");
      add_shown(message, argument);
      message.add("'\nTry 'hanoi --help' for more information.\n");
      message.send();
      return {usage_error};
    }
  }
  if (answer == "--help") {
    write_out(help);
    return {0};
  }
  if (answer == "--version") {
    write_out(version_text);
    return {0};
  }
  return {std::nullopt, draw};
}

}  // namespace hanoi
