#include "picture.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "moves.h"
#include "output.h"
#include "tower.h"

namespace hanoi {
namespace {

// C's field is the last of a row.
constexpr peg last_field = 2;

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

}  // namespace

picture::picture(const tower& pegs)
    : count_(static_cast<std::size_t>(pegs.count())),
      width_(3 * (2 * count_ + 1) + 4) {
  assert(pegs.count() <= most_drawn);
  // Every row blank, every field its bare peg, then the disks, each peg's
  // from the largest, which is at the bottom.
  for (std::size_t row = 0; row <= count_; ++row) {
    std::memcpy(rows_[row].data(), blank_cells.data(), width_);
    for (peg p = 0; p < 3; ++p) {
      draw(p, static_cast<int>(count_ - row), 0);
    }
  }
  std::array<int, 3> heights{};
  for (int disk = pegs.count(); disk >= 1; --disk) {
    const peg p = pegs.peg_holding(disk);
    draw(p, heights[static_cast<std::size_t>(p)]++, disk);
  }
  const std::size_t base = count_ + 1;
  std::memcpy(rows_[base].data(), base_cells.data(), width_);
  lengths_[base] = width_;
  const std::size_t labels = base + 1;
  std::memcpy(rows_[labels].data(), blank_cells.data(), width_);
  for (peg p = 0; p < 3; ++p) {
    rows_[labels][static_cast<std::size_t>(p) * (2 * count_ + 3) + count_] =
        label_of(p);
  }
  lengths_[labels] = 2 * (2 * count_ + 3) + count_ + 1;
}

void picture::draw(peg p, int height, int disk) {
  const std::size_t row = count_ - static_cast<std::size_t>(height);
  const std::size_t field = static_cast<std::size_t>(p) * (2 * count_ + 3);
  const auto size = static_cast<std::size_t>(disk);
  char* const cells = rows_[row].data() + field;
  std::memcpy(cells, blank_cells.data(), 2 * count_ + 1);
  if (disk == 0) {
    cells[count_] = '|';
  } else {
    std::memcpy(cells + count_ - size, disk_cells.data(), 2 * size + 1);
  }
  // Every field shows a peg or a disk, so a row ends where C's does.
  if (p == last_field) {
    lengths_[row] = field + count_ + size + 1;
  }
}

void picture::moved(const tower& pegs, peg from, peg to) {
  // The disk left the height that `from` now has, and stands on `to` at
  // the height below the one `to` now has.
  draw(from, pegs.height(from), 0);
  draw(to, pegs.height(to) - 1, pegs.top(to));
}

void picture::write() {
  // Each row is copied at its full width, which the compiler does in a few
  // moves, and the next row goes where this one's blanks begin.
  std::size_t size = 0;
  for (std::size_t row = 0; row < count_ + 3; ++row) {
    std::memcpy(text_.data() + size, rows_[row].data(), widest_row);
    size += lengths_[row];
    text_[size++] = '\n';
  }
  text_[size++] = '\n';
  write_out({text_.data(), size});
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
