// picture.h: the pegs drawn as text, for --draw and --play, kept up to date
// move by move; and the turn of --draw, the moves each followed by the
// picture. A picture is for at most 12 disks, the most that fit in 79
// columns.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "tower.h"

namespace hanoi {

// The most disks a picture shows.
inline constexpr int most_drawn = 12;

// The picture of a tower of at most most_drawn disks: count + 1 rows (the
// top one shows the bare pegs), each peg a field 2 count + 1 wide, the
// fields two blanks apart; disk k is 2k + 1 '#' centred in its field, and a
// field without a disk shows '|' at its centre; no row ends in a blank.
// Then a base of '=', the labels under the pegs' centres, and an empty
// line.
class picture {
 public:
  // The picture of `pegs` as they stand.
  explicit picture(const tower& pegs);
  // Shows the move of the top disk of `from` to `to` that `pegs` has just
  // made: only the two rows that change are drawn again.
  void moved(const tower& pegs, peg from, peg to);
  // Writes the picture to standard output in one write. A failed write
  // ends the program (see output.h).
  void write();

 private:
  static constexpr std::size_t widest_row = 3 * (2 * most_drawn + 1) + 4;
  static constexpr std::size_t most_rows = most_drawn + 3;
  // Draws disk `disk` (0: none) at height `height` on peg `p`.
  void draw(peg p, int height, int disk);

  std::size_t count_;
  std::size_t width_;
  // The rows at their full width, blanks at their ends included.
  // (Filled before they are read: no zeros written at every turn.)
  std::array<std::array<char, widest_row>, most_rows> rows_;
  // How long each row is without the blanks at its end.
  std::array<std::size_t, most_rows> lengths_{};
  // What is written: the rows without their blanks, and their line ends;
  // room for a whole row more, copied past the end of the last.
  std::array<char, (most_rows + 1) * (widest_row + 1)> text_;
};

// Writes the moves of `count` disks from A to C over B, as move_disks does,
// each followed at once by the picture of the tower after it, and the
// picture at the start before them. Beyond most_drawn it writes the line
// "The pegs are drawn only for 12 disks or fewer." and then the moves
// alone. Writes nothing when count < 1.
void write_drawn_moves(int count);

// The line for counts too large to draw: most_drawn, written out; the
// tests hold the two together.
inline constexpr std::string_view not_drawn =
    "The pegs are drawn only for 12 disks or fewer.\n";

}  // namespace hanoi
