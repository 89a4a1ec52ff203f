// options.h: the command line. With no arguments the program plays; the
// only arguments it knows are --help, --version and "--", which ends the
// options, as POSIX utilities have it.
#pragma once

#include <optional>
#include <span>

namespace hanoi {

// Answers the command line without reading standard input. The arguments
// are read left to right up to the first "--"; every argument after it is
// an operand. The first argument that is neither --help nor --version
// before "--", nor that "--" itself, gets "hanoi: unexpected argument
// '<argument>'" (control characters escaped as in C) and a pointer to
// --help on standard error, with nothing on standard output, and 2 is
// returned. Otherwise the first of --help and --version is answered on
// standard output, with the usage text or "hanoi <version>", and 0 is
// returned; with neither, nothing is written and nothing returned: the
// dialogue is to start. `arguments` leaves out the program's name. A
// failed write ends the program (see output.h).
std::optional<int> answer_arguments(std::span<const char* const> arguments);

}  // namespace hanoi
