// options.h: the command line. With no arguments the program solves; the
// only arguments it knows are --help, --version, --draw, --play, --animate,
// --speed, --explain and "--", which ends the options, as POSIX utilities
// have it.
#pragma once

#include <cstdint>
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
  // --animate: the disks move across the terminal; --speed: how many moves
  // a second (default_speed where it is not given, default_play_speed with
  // --play).
  bool animate = false;
  std::optional<std::uint32_t> speed{};
  // --explain: each move inside the smaller tower it belongs to.
  bool explain = false;
};

// Answers the command line without reading standard input. The arguments are
// read left to right up to the first "--"; every argument after it is an
// operand. The first argument that is neither --help, --version, --draw,
// --play, --animate, --speed nor --explain before "--", nor that "--" itself,
// gets "hanoi: unexpected argument '<argument>'" (shown so that C reads it
// back, see add_shown) and a pointer to --help on standard error, with nothing
// on standard output, and exit status 2. So does a --speed, as it stands,
// without its value ("hanoi: --speed needs a number of moves a second") or with
// one that is not 1 to 1000000 ("hanoi: --speed takes 1 to 1000000 moves a
// second, not '<value>'"): --speed=N, or --speed N, which takes the next
// argument whatever it is; the last one counts. Otherwise the first of --help
// and --version is answered on standard output, with the usage text or the
// version and copyright, and exit status 0. With neither, --speed without
// --animate ("hanoi: --speed is only for --animate") and then --explain with
// --play ("hanoi: --explain and --play do not go together") are refused the
// same way, one refusal a run; else nothing is written and the dialogue is to
// start, drawn if --draw was given (any number of times), played by the user if
// --play was (any number of times; it draws by itself), animated if --animate
// was (any number of times; --draw beside it changes nothing), and with both
// --play and --animate, played as the game on the screen; explained if
// --explain was (any number of times). `arguments` leaves out the program's
// name. A failed write ends the program (see output.h).
request answer_arguments(std::span<const char* const> arguments);

}  // namespace hanoi
