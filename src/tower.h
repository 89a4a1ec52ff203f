// tower.h: the pegs and the disks on them, for --draw: where each disk is,
// and a picture of them. Fixed in size: a picture is drawn for at most 12
// disks, the most that fit in 79 columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hanoi {

class tower {
 public:
  static constexpr int most_disks = 12;

  // `count` disks, 1 to most_disks, on peg A, the largest at the bottom.
  explicit tower(int count);

  // Takes the top disk of the peg labelled `from` (A, B or C) and puts it
  // on the peg labelled `to`.
  void move(char from, char to);

  // Writes the picture of the pegs as they stand to standard output, in
  // one write: count + 1 rows (the top one shows the bare pegs), each peg a
  // field 2 count + 1 wide, the fields two blanks apart; disk k is 2k + 1
  // '#' centred in its field, and a field without a disk shows '|' at its
  // centre; no row ends in a blank. Then a base of '=', the labels under
  // the pegs' centres, and an empty line. A failed write ends the program
  // (see output.h).
  void draw() const;

 private:
  static constexpr std::size_t pegs = 3;
  int count_;
  // Each peg's disks, bottom first, as numbers from 1 (the smallest).
  std::array<std::array<std::uint8_t, most_disks>, pegs> disks_{};
  std::array<int, pegs> heights_{};
};

// Writes the moves of `count` disks from A to C over B, as move_disks does,
// each followed at once by the picture of the tower after it, and the
// picture at the start before them. Beyond tower::most_disks it writes the
// line "The pegs are drawn only for 12 disks or fewer." and then the moves
// alone. Writes nothing when count < 1.
void write_drawn_moves(int count);

}  // namespace hanoi
