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
constexpr auto widest_field =
    static_cast<std::size_t>(widest_layout.field_width());
constexpr auto widest_row = static_cast<std::size_t>(widest_layout.row_width());
constexpr auto blank_cells = cells_of<widest_row>(' ');
constexpr auto disk_cells = cells_of<widest_field>('#');
constexpr auto base_cells = cells_of<widest_row>('=');

// C's field is the last of a row.
using picture_detail::last_field;

// A length of the layout, as an index.
std::size_t index(int length) { return static_cast<std::size_t>(length); }

}  // namespace

picture::picture(const tower& pegs)
    : layout_{pegs.count()},
      count_(index(layout_.count())),
      field_width_(index(layout_.field_width())),
      step_(index(layout_.step())),
      // Up to C's bare peg, and the line end.
      bare_row_(index(layout_.centre(last_field)) + 2),
      c_top_(count_ + 1) {
  assert(pegs.count() <= most_drawn);
  const std::size_t width = field_width_;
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
  std::size_t size = 0;
  for (std::size_t row = 0; row <= count_; ++row) {
    for (peg p = 0; p < last_field; ++p) {
      std::memcpy(text_.data() + size, fields_[0].data(), width);
      std::memcpy(text_.data() + size + width, blank_cells.data(),
                  step_ - width);
      size += step_;
    }
    std::memcpy(text_.data() + size, fields_[0].data(), count_ + 1);
    size += count_ + 1;
    text_[size++] = '\n';
  }
  const std::size_t row_width = index(layout_.row_width());
  std::memcpy(text_.data() + size, base_cells.data(), row_width);
  size += row_width;
  text_[size++] = '\n';
  // Each label under its peg's centre.
  std::size_t column = 0;
  for (peg p = 0; p <= last_field; ++p) {
    const std::size_t centre = index(layout_.centre(p));
    std::memcpy(text_.data() + size, blank_cells.data(), centre - column);
    size += centre - column;
    text_[size++] = label_of(p);
    column = centre + 1;
  }
  text_[size++] = '\n';
  text_[size++] = '\n';
  end_ = size;
  // The base follows count_ + 1 rows that all show C's bare peg.
  to_end_[count_ + 1] =
      static_cast<std::uint16_t>(end_ - (count_ + 1) * bare_row_);
  std::array<std::size_t, 3> heights{};
  for (int disk = pegs.count(); disk >= 1; --disk) {
    const peg p = pegs.peg_holding(disk);
    const std::size_t height = ++heights[static_cast<std::size_t>(p)];
    const std::size_t row = index(layout_.row_of(static_cast<int>(height)));
    if (p == last_field) {
      put_on_last(row, disk);
    } else {
      set_field(row, p, disk);
    }
  }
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
                  draw_move(pegs, shown, from, to);
                });
}

}  // namespace hanoi
