// dialogue_text.h: the texts of the dialogue, as the tests of the real
// executable expect them.
#pragma once

#include <string>

namespace hanoi_test {

inline const std::string banner =
    "\n"
    "\n"
    "Let's play with the Tower of Hanoi puzzle with three pegs:\n"
    "Source peg is A, Medium peg is B, the destination peg is C.\n"
    "\n";
inline const std::string prompt =
    "What is the number of disks initially on A? ";
inline const std::string header =
    "\n"
    "The followins is the sequence of moves to move disks one by one\n"
    "following the rules until all disks are moved to C\n"
    "\n";
// The turn of a count of zero or less: the header of an empty list.
inline const std::string last_turn = banner + prompt + header;

}  // namespace hanoi_test
