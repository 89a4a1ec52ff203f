#include "picture.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "moves.h"
#include "output.h"
#include "tower.h"

namespace hanoi {
namespace {

// What the picture's cells are copied from (memcpy, which the program has
// at hand anyway, rather than loops that the compiler would turn into
// memset, one more function for the dynamic linker to find at every start).
template <std::size_t size>
constexpr std::array<char, size> cells_of(char c) {
  std::array<char, size> cells{};
  for (char& cell : cells) {
    cell = c;
  }
  return cells;
}
constexpr std::size_t widest_field = 2 * most_drawn + 1;
constexpr auto blank_cells = cells_of<3 * widest_field + 4>(' ');
constexpr auto disk_cells = cells_of<widest_field>('#');
constexpr auto base_cells = cells_of<3 * widest_field + 4>('=');

// C's field is the last of a row.
constexpr peg last_field = 2;

// Copies `size` bytes, 1 to 32, in two moves of one fixed size each that
// may overlap, as memcpy does inside, without a call that must look at
// the size first: a field is at most 25 bytes.
void copy_field(char* to, const char* from, std::size_t size) {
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
constexpr auto later = [] {
  std::array<std::array<std::uint16_t, 16>, 16> masks{};
  for (std::size_t row = 0; row < masks.size(); ++row) {
    for (std::size_t r = row + 1; r < masks[row].size(); ++r) {
      masks[row][r] = 0xFFFF;
    }
  }
  return masks;
}();

}  // namespace

picture::picture(const tower& pegs)
    : count_(static_cast<std::size_t>(pegs.count())),
      step_(2 * count_ + 3),
      head_rows_((count_ + 3) / 2) {
  assert(pegs.count() <= most_drawn);
  const std::size_t width = 2 * count_ + 1;
  for (std::size_t disk = 0; disk <= count_; ++disk) {
    char* const field = fields_[disk].data();
    std::memcpy(field, blank_cells.data(), width);
    if (disk == 0) {
      field[count_] = '|';
    } else {
      std::memcpy(field + count_ - disk, disk_cells.data(), 2 * disk + 1);
    }
  }
  // Each row: three fields two blanks apart, C's without its blanks at the
  // end, then a line end. Every field first shows its bare peg; then the
  // disks are drawn, each peg's from the largest, which is at the bottom.
  std::size_t size = base_;
  const auto mark = [this, &size](std::size_t row) {
    offsets_[row] = static_cast<std::uint16_t>(size - base_);
  };
  for (std::size_t row = 0; row <= count_; ++row) {
    mark(row);
    for (peg p = 0; p < last_field; ++p) {
      std::memcpy(text_.data() + size, fields_[0].data(), width);
      size += width;
      text_[size++] = ' ';
      text_[size++] = ' ';
    }
    std::memcpy(text_.data() + size, fields_[0].data(), count_ + 1);
    size += count_ + 1;
    text_[size++] = '\n';
  }
  mark(count_ + 1);
  const std::size_t row_width = 3 * width + 4;
  std::memcpy(text_.data() + size, base_cells.data(), row_width);
  size += row_width;
  text_[size++] = '\n';
  for (peg p = 0; p <= last_field; ++p) {
    const std::size_t blanks = p == 0 ? count_ : 2 * count_ + 2;
    std::memcpy(text_.data() + size, blank_cells.data(), blanks);
    size += blanks;
    text_[size++] = label_of(p);
  }
  text_[size++] = '\n';
  text_[size++] = '\n';
  mark(count_ + 2);
  std::array<std::size_t, 3> heights{};
  for (int disk = pegs.count(); disk >= 1; --disk) {
    const peg p = pegs.peg_holding(disk);
    const std::size_t row = count_ - heights[static_cast<std::size_t>(p)]++;
    if (p == last_field) {
      set_last_field(row, disk);
    } else {
      set_field(row, p, disk);
    }
  }
}

inline void picture::set_field(std::size_t row, peg p, int disk) {
  copy_field(text_.data() + start(row) + static_cast<std::size_t>(p) * step_,
             fields_[static_cast<std::size_t>(disk)].data(), 2 * count_ + 1);
}

inline void picture::set_last_field(std::size_t row, int disk) {
  std::size_t field = start(row) + 2 * step_;
  const std::size_t length = count_ + static_cast<std::size_t>(disk) + 1;
  const std::size_t end = start(row + 1) - 1;
  // How much longer the row becomes (modulo 2^64: shorter by its opposite).
  const std::size_t longer = field + length - end;
  if (longer != 0) {
    if (row < head_rows_) {
      // The text up to the field moves up, and the field with it: the rows
      // after it stay where they are.
      const std::size_t first = start(0);
      std::memmove(text_.data() + first - longer, text_.data() + first,
                   field - first);
      field -= longer;
      base_ -= longer;
      assert(start(0) >= 1 && start(0) <= head_room);
    } else {
      // The rest of the text moves down.
      std::memmove(text_.data() + end + longer, text_.data() + end,
                   start(count_ + 2) - end);
    }
    // Either way the rows after this one are `longer` further from base_.
    // (All 16 at once, masked: a few vector operations, where a loop over
    // the rows after it would be a branch and an add for each.)
    const auto shift = static_cast<std::uint16_t>(longer);
    const std::array<std::uint16_t, 16>& mask = later[row];
    for (std::size_t r = 0; r < offsets_.size(); ++r) {
      offsets_[r] = static_cast<std::uint16_t>(offsets_[r] + (mask[r] & shift));
    }
  }
  copy_field(text_.data() + field,
             fields_[static_cast<std::size_t>(disk)].data(), length);
}

void picture::moved(const tower& pegs, peg from, peg to) {
  // The disk left the height that `from` now has, and stands on `to` at
  // the height below the one `to` now has. At most one of the two is C,
  // whose field is drawn in one place (one call, which the compiler can
  // put in line).
  const std::size_t left = count_ - static_cast<std::size_t>(pegs.height(from));
  const std::size_t landed =
      count_ + 1 - static_cast<std::size_t>(pegs.height(to));
  const int disk = pegs.top(to);
  if (from != last_field) {
    set_field(left, from, 0);
  }
  if (to != last_field) {
    set_field(landed, to, disk);
  }
  if (from == last_field || to == last_field) {
    const bool taken_from_c = from == last_field;
    set_last_field(taken_from_c ? left : landed, taken_from_c ? 0 : disk);
  }
}

void picture::write() const {
  write_out({text_.data() + start(0), start(count_ + 2) - start(0)});
}

void write_drawn_moves(int count) {
  if (count > most_drawn) {
    write_out(not_drawn);
    move_disks('A', 'C', 'B', count);
    return;
  }
  if (count < 1) {
    return;
  }
  tower pegs(count);
  picture shown(pegs);
  shown.write();
  for_each_move('A', 'C', 'B', count,
                [&pegs, &shown](std::string_view line, char from, char to) {
                  write_out(line);
                  const peg taken_from = peg_labelled(from);
                  const peg put_on = peg_labelled(to);
                  pegs.move(taken_from, put_on);
                  shown.moved(pegs, taken_from, put_on);
                  shown.write();
                });
}

}  // namespace hanoi
