// picture.h: the pegs drawn as text, for --draw and --play, kept up to date
// move by move; and the turn of --draw, the moves each followed by the
// picture. A picture is for at most 12 disks, the most that fit in 79
// columns.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "output.h"
#include "tower.h"

namespace hanoi {

// The most disks a picture shows.
inline constexpr int most_drawn = 12;

namespace picture_detail {
// How many row offsets a picture keeps: a round number, at least the
// most_drawn + 3 it needs.
inline constexpr std::size_t offset_count = 16;
}  // namespace picture_detail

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
  // Shows the move of disk `disk` from `from` to `to` that `pegs` has just
  // made: only the bytes of the two fields that change are written again
  // (and, where C's field changes the length of its row, the rows before
  // it or those after it are moved, whichever are fewer).
  inline void moved(const tower& pegs, peg from, peg to, int disk);
  // The number of disks it shows.
  [[nodiscard]] int count() const { return static_cast<int>(count_); }
  // Row `row` of the picture without its line end, counted from 0 at the
  // top: count() + 1 rows of the pegs, then the base, then the labels.
  [[nodiscard]] std::string_view row(std::size_t row) const {
    const std::size_t base_row = count_ + 1;
    const std::size_t base_width = 3 * (2 * count_ + 1) + 4;
    if (row <= count_) {
      return {text_.data() + start(row), start(row + 1) - start(row) - 1};
    }
    const std::size_t labels = start(base_row) + base_width + 1;
    if (row == base_row) {
      return {text_.data() + start(base_row), base_width};
    }
    // The labels, before the line end and the empty line.
    return {text_.data() + labels, end() - labels - 2};
  }
  // What a field shows at its full width, blanks included: disk `disk`,
  // or the bare peg for 0.
  [[nodiscard]] std::string_view field(int disk) const {
    return {fields_[static_cast<std::size_t>(disk)].data(), 2 * count_ + 1};
  }
  // Writes the picture to standard output in one write. A failed write
  // ends the program (see output.h).
  void write() const { write_out({text_.data() + base_, end() - base_}); }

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
  // Where the text ends: the offsets after the last row's (from count_ + 2
  // on) all stand for the end, which every change of a row's length moves.
  [[nodiscard]] std::size_t end() const { return base_ + offsets_.back(); }
  // Draws disk `disk` (0: none) in field `p`, A's or B's, of row `row`.
  void set_field(std::size_t row, peg p, int disk);
  // Draws disk `disk` (0: none) in C's field of row `row`, which shows
  // disk `shown` (0: none), another; the row then ends where the disk or
  // the peg ends.
  void set_last_field(std::size_t row, int disk, int shown);
  // moved() for one of the six moves.
  template <peg from, peg to>
  void moved_between(const tower& pegs, int disk);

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
  std::array<std::uint16_t, picture_detail::offset_count> offsets_{};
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

// The rest is in line, as --draw and --play change the picture at every
// move.

namespace picture_detail {

// Copies `size` bytes, 1 to 32, in two moves of one fixed size each that
// may overlap, as memcpy does inside, without a call that must look at
// the size first: a field is at most 25 bytes.
inline void copy_field(char* to, const char* from, std::size_t size) {
  constexpr std::size_t wide = 16;
  constexpr std::size_t narrow = 8;
  constexpr std::size_t least = 4;
  assert(size >= 1 && size <= 2 * wide);
  if (size >= wide) {
    std::memcpy(to, from, wide);
    std::memcpy(to + size - wide, from + size - wide, wide);
  } else if (size >= narrow) {
    std::memcpy(to, from, narrow);
    std::memcpy(to + size - narrow, from + size - narrow, narrow);
  } else if (size >= least) {
    std::memcpy(to, from, least);
    std::memcpy(to + size - least, from + size - least, least);
  } else {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

// later[row][r] is all ones for the rows r after `row`, and 0 for the
// others: what the offsets of the rows after a row that changes length are
// shifted by is masked with it.
inline constexpr auto later = [] {
  std::array<std::array<std::uint16_t, offset_count>, offset_count> masks{};
  for (std::size_t row = 0; row < masks.size(); ++row) {
    for (std::size_t r = row + 1; r < masks[row].size(); ++r) {
      masks[row][r] = UINT16_MAX;
    }
  }
  return masks;
}();

inline constexpr peg last_field = 2;

}  // namespace picture_detail

inline void picture::set_field(std::size_t row, peg p, int disk) {
  picture_detail::copy_field(
      text_.data() + start(row) + static_cast<std::size_t>(p) * step_,
      fields_[static_cast<std::size_t>(disk)].data(), 2 * count_ + 1);
}

inline void picture::set_last_field(std::size_t row, int disk, int shown) {
  std::size_t field = start(row) + 2 * step_;
  // The row's line end, after C's field.
  const std::size_t line_end =
      field + count_ + 1 + static_cast<std::size_t>(shown);
  // How much longer the row becomes (modulo 2^64: shorter by its opposite).
  const std::size_t longer = static_cast<std::size_t>(disk - shown);
  if (row < head_rows_) {
    // The text up to the field moves up, and the field with it: the rows
    // after it stay where they are.
    // (Indices are added up first: `longer` may stand for a negative
    // number, which only an index may wrap round.)
    const std::size_t first = start(0);
    std::memmove(text_.data() + (first - longer), text_.data() + first,
                 field - first);
    field -= longer;
    base_ -= longer;
    assert(start(0) >= 1 && start(0) <= head_room);
  } else {
    // The rest of the text moves down.
    std::memmove(text_.data() + (line_end + longer), text_.data() + line_end,
                 end() - line_end);
  }
  // Either way the rows after this one are `longer` further from base_.
  // (All 16 at once, masked: a few vector operations, where a loop over
  // the rows after it would be a branch and an add for each.)
  const auto shift = static_cast<std::uint16_t>(longer);
  const auto& mask = picture_detail::later[row];
  for (std::size_t r = 0; r < offsets_.size(); ++r) {
    offsets_[r] = static_cast<std::uint16_t>(offsets_[r] + (mask[r] & shift));
  }
  picture_detail::copy_field(text_.data() + field,
                             fields_[static_cast<std::size_t>(disk)].data(),
                             count_ + static_cast<std::size_t>(disk) + 1);
}

template <peg from, peg to>
void picture::moved_between(const tower& pegs, int disk) {
  // The disk left the height that `from` now has, and stands on `to` at
  // the height below the one `to` now has. At most one of the two is C,
  // whose field is drawn in one place.
  using picture_detail::last_field;
  const std::size_t left = count_ - static_cast<std::size_t>(pegs.height(from));
  const std::size_t landed =
      count_ + 1 - static_cast<std::size_t>(pegs.height(to));
  if constexpr (from == last_field) {
    set_last_field(left, 0, disk);
  } else {
    set_field(left, from, 0);
  }
  if constexpr (to == last_field) {
    set_last_field(landed, disk, 0);
  } else {
    set_field(landed, to, disk);
  }
}

void picture::moved(const tower& pegs, peg from, peg to, int disk) {
  // Each of the six moves has its own code, the pegs known in it.
  switch (from * 3 + to) {
    case 1:
      moved_between<0, 1>(pegs, disk);
      break;
    case 2:
      moved_between<0, 2>(pegs, disk);
      break;
    case 3:
      moved_between<1, 0>(pegs, disk);
      break;
    case 5:
      moved_between<1, 2>(pegs, disk);
      break;
    case 6:
      moved_between<2, 0>(pegs, disk);
      break;
    default:
      moved_between<2, 1>(pegs, disk);
      break;
  }
}

}  // namespace hanoi
