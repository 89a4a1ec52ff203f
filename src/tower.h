// tower.h: the pegs and the disks on them, for --draw and --play: where
// each disk is, the rules of a move, the best move from anywhere, and a
// picture of the pegs. Fixed in size: at most 64 disks, and a picture for
// at most 12, the most that fit in 79 columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hanoi {

// A peg: 0 for A, 1 for B, 2 for C.
using peg = int;

// The label of peg `p`: A, B or C.
constexpr char label_of(peg p) { return static_cast<char>('A' + p); }

// What a move would break, in the order the rules are checked.
enum class refusal {
  none,               // the move is legal
  same_peg,           // from and to are one peg
  empty_peg,          // there is no disk on the peg it would take from
  larger_on_smaller,  // the disk is larger than the top disk where it goes
};

// The first move of the shortest sequence that carries every disk to C,
// and the number of moves in that sequence.
struct best_move {
  peg from;
  peg to;
  std::uint64_t moves_to_go;
};

// Where each of `count` disks stands, numbered from 1, the smallest; any
// arrangement the rules allow, reached by any moves.
class tower {
 public:
  static constexpr int most_disks = 64;
  static constexpr int most_drawn = 12;

  // `count` disks, 1 to most_disks, on peg A.
  explicit tower(int count);

  [[nodiscard]] int count() const { return count_; }
  // The smallest disk on `p`, or 0 where there is none.
  [[nodiscard]] int top(peg p) const;
  // How many disks stand on `p`.
  [[nodiscard]] int height(peg p) const;
  // The peg that disk `disk` stands on.
  [[nodiscard]] peg peg_of(int disk) const;
  // What moving the top disk of `from` to `to` would break.
  [[nodiscard]] refusal check(peg from, peg to) const;
  // Moves the top disk of `from` to `to`; the move must be legal.
  void move(peg from, peg to);
  // Whether every disk stands on C.
  [[nodiscard]] bool solved() const;
  // The best next move, where the tower is not solved. From any legal
  // position the shortest way to C is unique: going from the largest disk
  // down with target C, a disk on its target leaves the target as it is;
  // a disk k that is not must move there, which takes 2^(k-1) moves with
  // what the smaller disks need first, and they get the third peg as
  // their target. The smallest disk not on its target moves first.
  [[nodiscard]] best_move best() const;

 private:
  int count_;
  // Each peg's disks as bits: bit k - 1 for disk k; and how many.
  std::array<std::uint64_t, 3> disks_{};
  std::array<int, 3> heights_{};
};

// The picture of a tower of at most tower::most_drawn disks, kept up to
// date move by move: count + 1 rows (the top one shows the bare pegs),
// each peg a field 2 count + 1 wide, the fields two blanks apart; disk k
// is 2k + 1 '#' centred in its field, and a field without a disk shows '|'
// at its centre; no row ends in a blank. Then a base of '=', the labels
// under the pegs' centres, and an empty line.
class picture {
 public:
  // The picture of `pegs` as they stand.
  explicit picture(const tower& pegs);
  // Shows the top disk of `from` on `to`, as `pegs`, before that move,
  // would make it: only the two rows that change are drawn again.
  void move(const tower& pegs, peg from, peg to);
  // Writes the picture to standard output in one write. A failed write
  // ends the program (see output.h).
  void write();

 private:
  static constexpr std::size_t widest_row = 3 * (2 * tower::most_drawn + 1) + 4;
  static constexpr std::size_t most_rows = tower::most_drawn + 3;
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
// picture at the start before them. Beyond tower::most_drawn it writes the
// line "The pegs are drawn only for 12 disks or fewer." and then the moves
// alone. Writes nothing when count < 1.
void write_drawn_moves(int count);

// The line for counts too large to draw.
inline constexpr std::string_view not_drawn =
    "The pegs are drawn only for 12 disks or fewer.\n";

}  // namespace hanoi
