// picture.h: the pegs drawn as text, for --draw and --play, kept up to date
// move by move; and the turn of --draw, the moves each followed by the
// picture. A picture is for at most 12 disks, the most that fit in 79
// columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
  // made: only the bytes of the two fields that change are written again
  // (and, where C's field changes the length of its row, the rows after
  // it are moved).
  void moved(const tower& pegs, peg from, peg to);
  // Writes the picture to standard output in one write. A failed write
  // ends the program (see output.h).
  void write() const;

 private:
  static constexpr std::size_t widest_field = 2 * most_drawn + 1;
  static constexpr std::size_t widest_row = 3 * widest_field + 4;
  static constexpr std::size_t most_rows = most_drawn + 3;
  // Room before the text for the rows that move up (see set_last_field):
  // each of the upper half's rows grows by at most most_drawn bytes.
  static constexpr std::size_t head_room = 128;
  // Where row `row` begins in text_ (count_ + 1: the base; count_ + 2:
  // the end of the text).
  [[nodiscard]] std::size_t start(std::size_t row) const {
    return base_ + offsets_[row];
  }
  // Draws disk `disk` (0: none) in field `p`, A's or B's, of row `row`.
  void set_field(std::size_t row, peg p, int disk);
  // Draws disk `disk` (0: none) in C's field of row `row`, which ends the
  // row where the disk or the peg ends.
  void set_last_field(std::size_t row, int disk);

  std::size_t count_;
  // From one field to the next: a field and two blanks.
  std::size_t step_;
  // The rows from the top down to this one move up where C's field changes
  // their length (the bytes before them move); the others move down (the
  // bytes after them), so that a change moves the fewer bytes.
  std::size_t head_rows_;
  // What each field shows, at its full width: fields_[0] the bare peg,
  // fields_[k] disk k.
  // (Filled before they are read, as the text is: no zeros written at
  // every turn.)
  std::array<std::array<char, widest_field>, most_drawn + 1> fields_;
  // Where each row, the base and the end of the text are, from base_ (16
  // offsets however many are used: see set_last_field).
  std::size_t base_ = head_room;
  std::array<std::uint16_t, 16> offsets_{};
  // What is written: the rows without their blanks, and their line ends,
  // from start(0) to start(count_ + 2).
  std::array<char, head_room + most_rows*(widest_row + 1) + 1> text_;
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
