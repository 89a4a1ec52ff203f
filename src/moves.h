// moves.h: the move generator. Keeps no state between calls.
#pragma once

namespace hanoi {

// Writes the shortest sequence of moves that carries `count` disks from
// `source` to `destination` over `spare`, one "X to Y" line per move, each
// written to standard output the moment it is known. The labels are written
// as given. Writes nothing when count < 1. Memory and stack do not depend on
// the count, and the first line appears at once for any count. A failed
// write ends the program (see output.h).
void move_disks(char source, char destination, char spare, int count);

}  // namespace hanoi
