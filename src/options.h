// options.h: the command line. With no arguments the program solves; the
// only arguments it knows are --help, --version, --draw, --play and "--",
// which ends the options, as POSIX utilities have it.
#pragma once

#include <optional>
#include <span>

namespace hanoi {

// What the command line asks for.
struct request {
  // Set when the command line has been answered and the program is to end
  // with this status; unset when the dialogue is to start.
  std::optional<int> exit_status;
  // --draw: a picture of the pegs after every move.
  bool draw = false;
  // --play: the user makes the moves.
  bool play = false;
};

// Answers the command line without reading standard input. The arguments
// are read left to right up to the first "--"; every argument after it is
// an operand. The first argument that is neither --help, --version,
// --draw nor --play before "--", nor that "--" itself, gets "hanoi: unexpected
// argument '<argument>'" (shown so that C reads it back, see add_shown) and a
// pointer to --help on standard error, with nothing on standard output, and
// exit status 2. Otherwise the first of --help and --version is answered on
// standard output, with the usage text or the version and copyright, and
// exit status 0; with neither, nothing is written and the dialogue is to
// start, drawn if --draw was given (any number of times), played by the
// user if --play was (any number of times; it draws by itself). `arguments`
// leaves out the program's name. A failed write ends the program (see
// output.h).
request answer_arguments(std::span<const char* const> arguments);

}  // namespace hanoi
