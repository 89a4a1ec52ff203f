// options.h: the command line. With no arguments the program plays; the
// only arguments it knows are --help and --version, each alone.
#pragma once

#include <optional>
#include <span>

namespace hanoi {

// Answers the command line without reading standard input: writes the
// usage text for --help, or "hanoi <version>" for --version, to standard
// output and returns 0; for any other argument writes "hanoi: unexpected
// argument '<argument>'" and a pointer to --help on standard error and
// returns 2. Returns nothing, having written nothing, when there are no
// arguments and the dialogue is to start. `arguments` leaves out the
// program's name. A failed write ends the program (see output.h).
std::optional<int> answer_arguments(std::span<const char* const> arguments);

}  // namespace hanoi
