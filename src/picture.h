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

// Where the pegs of a tower of `count` disks stand in its picture, and so
// on --animate's screen: each peg a field 2 count + 1 wide, the fields two
// blanks apart, so that a row is 6 count + 7 columns wide; count + 1 rows
// of the pegs, from 0 at the top, the top one showing the bare pegs.
inline constexpr int blanks_between_fields = 2;
class peg_layout {
 public:
  constexpr explicit peg_layout(int count) : count_(count) {}

  [[nodiscard]] constexpr int count() const { return count_; }
  [[nodiscard]] constexpr int field_width() const { return 2 * count_ + 1; }
  // From one peg's field to the next.
  [[nodiscard]] constexpr int step() const {
    return field_width() + blanks_between_fields;
  }
  // The width of a row: the base's, and the widest a row of the pegs is.
  [[nodiscard]] constexpr int row_width() const {
    return 3 * step() - blanks_between_fields;
  }
  // Where peg `p`'s field starts in a row, from 0.
  [[nodiscard]] constexpr int field_start(peg p) const { return p * step(); }
  // Where its centre is, from 0: its '|', and the middle of each disk.
  [[nodiscard]] constexpr int centre(peg p) const {
    return field_start(p) + count_;
  }
  // The row of the pegs, from 0, where a disk at `height` (1 at the bottom)
  // stands.
  [[nodiscard]] constexpr int row_of(int height) const {
    return count_ + 1 - height;
  }

 private:
  int count_;
};

// The layout of the widest picture: 79 columns.
inline constexpr peg_layout widest_layout{most_drawn};

namespace picture_detail {

inline constexpr peg last_field = 2;

}  // namespace picture_detail

// The picture of a tower of at most most_drawn disks, laid out as
// peg_layout says: count + 1 rows of the pegs, where disk k is 2k + 1 '#'
// centred in its field, and a field without a disk shows '|' at its
// centre; no row ends in a blank. Then a base of '=', the labels under the
// pegs' centres, and an empty line.
class picture {
 public:
  // The picture of `pegs` as they stand.
  explicit picture(const tower& pegs);
  // Shows the move of disk `disk` from `from` to `to` that `pegs` has just
  // made: only the bytes of the two fields that change are written again
  // (and, where C's field changes the length of its row, the rows after it
  // are moved).
  inline void moved(const tower& pegs, peg from, peg to, int disk);
  // The number of disks it shows.
  [[nodiscard]] int count() const { return layout_.count(); }
  // Row `row` of the picture without its line end, counted from 0 at the
  // top: count() + 1 rows of the pegs, then the base, then the labels.
  [[nodiscard]] std::string_view row(std::size_t row) const {
    const std::size_t base_row = count_ + 1;
    const auto base_width = static_cast<std::size_t>(layout_.row_width());
    if (row <= count_) {
      return {text_.data() + start(row), start(row + 1) - start(row) - 1};
    }
    const std::size_t labels = start(base_row) + base_width + 1;
    if (row == base_row) {
      return {text_.data() + start(base_row), base_width};
    }
    // The labels, before the line end and the empty line.
    return {text_.data() + labels, end_ - labels - 2};
  }
  // What a field shows at its full width, blanks included: disk `disk`,
  // or the bare peg for 0.
  [[nodiscard]] std::string_view field(int disk) const {
    return {fields_[static_cast<std::size_t>(disk)].data(), field_width_};
  }
  // Writes the picture to standard output in one write. A failed write
  // ends the program (see output.h).
  void write() const { write_out({text_.data(), end_}); }

 private:
  static constexpr auto widest_field =
      static_cast<std::size_t>(widest_layout.field_width());
  static constexpr auto widest_row =
      static_cast<std::size_t>(widest_layout.row_width());
  static constexpr std::size_t most_rows = most_drawn + 3;
  // Where row `row` (count_ + 1: the base) begins in text_. The rows above
  // c_top_ show C's bare peg, and so all have the same length. The rows
  // from c_top_ down, each with a disk in C's field, and the base move with
  // the end of the text when C's field changes above them, and so each
  // keeps its distance from the end.
  [[nodiscard]] std::size_t start(std::size_t row) const {
    return row < c_top_ ? row * bare_row_ : end_ - to_end_[row];
  }
  // Where C's field begins in row `row`, when every row before it shows
  // C's bare peg (row <= c_top_).
  [[nodiscard]] std::size_t last_field_start(std::size_t row) const {
    return row * bare_row_ +
           static_cast<std::size_t>(picture_detail::last_field) * step_;
  }
  // Draws disk `disk` (0: none) in field `p`, A's or B's, of row `row`.
  void set_field(std::size_t row, peg p, int disk);
  // Draws disk `disk` in C's field of row c_top_ - 1, which shows the bare
  // peg; the disk becomes the top of C.
  void put_on_last(std::size_t row, int disk);
  // Draws the bare peg in C's field of row c_top_, which shows disk `disk`,
  // the top of C.
  void take_off_last(std::size_t row, int disk);
  // Makes the row whose line end is at `line_end` `longer` bytes longer
  // (modulo 2^64: shorter by its opposite): the text from its line end on
  // moves.
  void lengthen(std::size_t line_end, std::size_t longer);

  peg_layout layout_;
  // The layout's figures that each move takes, at hand as indices.
  std::size_t count_;
  std::size_t field_width_;
  // From one field to the next: a field and the blanks after it.
  std::size_t step_;
  // The length of a row with C's bare peg, line end included.
  std::size_t bare_row_;
  // What each field shows, at its full width: fields_[0] the bare peg,
  // fields_[k] disk k.
  // (Filled before they are read, as the text is: no zeros written at
  // every turn.)
  std::array<std::array<char, widest_field>, most_drawn + 1> fields_;
  // The first row with a disk in C's field (count_ + 1 where there is
  // none); for it and each row below it, and the base, its distance from
  // the end of the text (see start).
  std::size_t c_top_;
  std::array<std::uint16_t, most_drawn + 2> to_end_{};
  // What is written: the rows without their blanks, and their line ends,
  // up to end_.
  std::size_t end_ = 0;
  std::array<char, most_rows*(widest_row + 1) + 1> text_;
};

// Makes the move from the peg labelled `from` to the one labelled `to` (as
// the move generator names them) on `pegs`, and writes `shown`'s picture
// of the tower after it: what --draw writes after each move line.
inline void draw_move(tower& pegs, picture& shown, char from, char to) {
  const peg taken_from = peg_labelled(from);
  const peg put_on = peg_labelled(to);
  const int disk = pegs.move(taken_from, put_on);
  shown.moved(pegs, taken_from, put_on, disk);
  shown.write();
}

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

}  // namespace picture_detail

inline void picture::set_field(std::size_t row, peg p, int disk) {
  picture_detail::copy_field(
      text_.data() + start(row) + static_cast<std::size_t>(p) * step_,
      fields_[static_cast<std::size_t>(disk)].data(), field_width_);
}

inline void picture::lengthen(std::size_t line_end, std::size_t longer) {
  // (Indices are added up first: `longer` may stand for a negative number,
  // which only an index may wrap round.)
  std::memmove(text_.data() + (line_end + longer), text_.data() + line_end,
               end_ - line_end);
  end_ += longer;
}

inline void picture::put_on_last(std::size_t row, int disk) {
  assert(row + 1 == c_top_);
  const std::size_t field = last_field_start(row);
  const auto size = static_cast<std::size_t>(disk);
  lengthen(field + count_ + 1, size);
  picture_detail::copy_field(text_.data() + field, fields_[size].data(),
                             count_ + size + 1);
  c_top_ = row;
  to_end_[row] = static_cast<std::uint16_t>(end_ - row * bare_row_);
}

inline void picture::take_off_last(std::size_t row, int disk) {
  assert(row == c_top_);
  const std::size_t field = last_field_start(row);
  const auto size = static_cast<std::size_t>(disk);
  lengthen(field + count_ + 1 + size, 0 - size);
  picture_detail::copy_field(text_.data() + field, fields_[0].data(),
                             count_ + 1);
  c_top_ = row + 1;
}

void picture::moved(const tower& pegs, peg from, peg to, int disk) {
  // The disk left the height that `from` now has, and stands on `to` at
  // the height below the one `to` now has. At most one of the two is C,
  // whose field ends its row: a disk put on C or taken off it makes that
  // row longer or shorter.
  using picture_detail::last_field;
  const auto left =
      static_cast<std::size_t>(layout_.row_of(pegs.height(from) + 1));
  const auto landed = static_cast<std::size_t>(layout_.row_of(pegs.height(to)));
  if (from == last_field) {
    take_off_last(left, disk);
  } else {
    set_field(left, from, 0);
  }
  if (to == last_field) {
    put_on_last(landed, disk);
  } else {
    set_field(landed, to, disk);
  }
}

}  // namespace hanoi
