// play.h: the dialogue of --play, in which the user makes the moves: each
// is checked against the rules, the pegs are pictured after it, a hint
// gives the best move from wherever the disks stand, and the end says how
// the solution compares with the fewest moves there are.
#pragma once

#include <cstdint>

#include "reader.h"
#include "tower.h"

namespace hanoi {

// The most disks that can be played: as many as a tower holds.
inline constexpr std::int32_t most_played = tower::most_disks;

// Plays one turn with `count` disks, 1 to most_played, on peg A, reading
// the moves from `input` from where it stands (the rest of the count's own
// line is the first move line). Returns true when the turn ends with the
// disks on C or given up, false when the input ends first. A failed read
// ends the program (see output.h), as does a failed write.
bool play(answer_reader& input, int count);

}  // namespace hanoi
