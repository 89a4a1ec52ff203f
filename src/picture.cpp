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

}  // namespace

picture::picture(const tower& pegs)
    : count_(static_cast<std::size_t>(pegs.count())), step_(2 * count_ + 3) {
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
  for (std::size_t row = 0; row <= count_; ++row) {
    starts_[row] = static_cast<std::uint16_t>(size_);
    for (peg p = 0; p < last_field; ++p) {
      std::memcpy(text_.data() + size_, fields_[0].data(), width);
      size_ += width;
      text_[size_++] = ' ';
      text_[size_++] = ' ';
    }
    std::memcpy(text_.data() + size_, fields_[0].data(), count_ + 1);
    size_ += count_ + 1;
    text_[size_++] = '\n';
  }
  starts_[count_ + 1] = static_cast<std::uint16_t>(size_);
  const std::size_t row_width = 3 * width + 4;
  std::memcpy(text_.data() + size_, base_cells.data(), row_width);
  size_ += row_width;
  text_[size_++] = '\n';
  for (peg p = 0; p <= last_field; ++p) {
    const std::size_t blanks = p == 0 ? count_ : 2 * count_ + 2;
    std::memcpy(text_.data() + size_, blank_cells.data(), blanks);
    size_ += blanks;
    text_[size_++] = label_of(p);
  }
  text_[size_++] = '\n';
  text_[size_++] = '\n';
  std::array<int, 3> heights{};
  for (int disk = pegs.count(); disk >= 1; --disk) {
    const peg p = pegs.peg_holding(disk);
    draw(p, heights[static_cast<std::size_t>(p)]++, disk);
  }
}

void picture::draw(peg p, int height, int disk) {
  const std::size_t row = count_ - static_cast<std::size_t>(height);
  char* const field =
      text_.data() + starts_[row] + static_cast<std::size_t>(p) * step_;
  const char* const cells = fields_[static_cast<std::size_t>(disk)].data();
  if (p != last_field) {
    copy_field(field, cells, 2 * count_ + 1);
    return;
  }
  // C's field ends its row, where its disk or its peg ends.
  const std::size_t length = count_ + static_cast<std::size_t>(disk) + 1;
  resize_last_field(row,
                    static_cast<std::size_t>(field - text_.data()) + length);
  copy_field(field, cells, length);
}

void picture::resize_last_field(std::size_t row, std::size_t end) {
  // The rows after it move where its row's length changes.
  const std::size_t old_end = starts_[row + 1] - std::size_t{1};
  if (end == old_end) {
    return;
  }
  std::memmove(text_.data() + end, text_.data() + old_end, size_ - old_end);
  const std::size_t moved_by = end - old_end;  // modulo 2^64
  size_ += moved_by;
  for (std::size_t later = row + 1; later <= count_ + 1; ++later) {
    starts_[later] = static_cast<std::uint16_t>(starts_[later] + moved_by);
  }
}

void picture::moved(const tower& pegs, peg from, peg to) {
  // The disk left the height that `from` now has, and stands on `to` at
  // the height below the one `to` now has.
  draw(from, pegs.height(from), 0);
  draw(to, pegs.height(to) - 1, pegs.top(to));
}

void picture::write() const { write_out({text_.data(), size_}); }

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
