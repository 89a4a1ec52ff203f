// reference.h: the move sequence straight from its recursive definition,
// as the yardstick for the generator.
#pragma once

#include <string>

namespace hanoi_test {

// Appends the moves of `count` disks from `source` to `destination` over
// `spare`: count - 1 disks to the spare peg, the largest to the destination,
// count - 1 disks on top of it.
inline void recursive_moves(char source, char destination, char spare,
                            int count, std::string& lines) {
  if (count < 1) {
    return;
  }
  recursive_moves(source, spare, destination, count - 1, lines);
  lines += {source, ' ', 't', 'o', ' ', destination, '\n'};
  recursive_moves(spare, destination, source, count - 1, lines);
}

}  // namespace hanoi_test
