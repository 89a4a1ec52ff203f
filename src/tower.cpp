#include "tower.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "moves.h"
#include "output.h"

namespace hanoi {
namespace {

constexpr peg destination = 2;

// The bit of disk `disk`, 1 to tower::most_disks.
std::uint64_t bit_of(int disk) {
  assert(disk >= 1 && disk <= tower::most_disks);
  return std::uint64_t{1} << static_cast<unsigned>(disk - 1);
}

// The peg that is neither `a` nor `b`, two different pegs.
peg third_peg(peg a, peg b) { return 3 - a - b; }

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
constexpr std::size_t widest_field = 2 * tower::most_drawn + 1;
constexpr auto blank_cells = cells_of<3 * widest_field + 4>(' ');
constexpr auto disk_cells = cells_of<widest_field>('#');
constexpr auto base_cells = cells_of<3 * widest_field + 4>('=');

}  // namespace

tower::tower(int count) : count_(count) {
  assert(count >= 1 && count <= most_disks);
  // The bits of disks 1 to count.
  disks_[0] = ~std::uint64_t{0} >> static_cast<unsigned>(most_disks - count);
  heights_[0] = count;
}

int tower::top(peg p) const {
  const std::uint64_t disks = disks_[static_cast<std::size_t>(p)];
  return disks == 0 ? 0 : std::countr_zero(disks) + 1;
}

int tower::height(peg p) const { return heights_[static_cast<std::size_t>(p)]; }

refusal tower::check(peg from, peg to) const {
  if (from == to) {
    return refusal::same_peg;
  }
  const int disk = top(from);
  if (disk == 0) {
    return refusal::empty_peg;
  }
  const int below = top(to);
  if (below != 0 && below < disk) {
    return refusal::larger_on_smaller;
  }
  return refusal::none;
}

void tower::move(peg from, peg to) {
  assert(check(from, to) == refusal::none);
  const std::uint64_t disk = bit_of(top(from));
  disks_[static_cast<std::size_t>(from)] &= ~disk;
  disks_[static_cast<std::size_t>(to)] |= disk;
  --heights_[static_cast<std::size_t>(from)];
  ++heights_[static_cast<std::size_t>(to)];
}

bool tower::solved() const { return height(destination) == count_; }

peg tower::peg_of(int disk) const {
  const std::uint64_t bit = bit_of(disk);
  return (disks_[0] & bit) != 0 ? 0 : (disks_[1] & bit) != 0 ? 1 : 2;
}

best_move tower::best() const {
  assert(!solved());
  best_move first{0, 0, 0};
  peg target = destination;
  for (int disk = count_; disk >= 1; --disk) {
    const peg at = peg_of(disk);
    if (at == target) {
      continue;
    }
    // The largest disk count is 64, and the sum of 2^(k-1) for k up to 64
    // is 2^64 - 1: it fits.
    first = {at, target, first.moves_to_go + bit_of(disk)};
    target = third_peg(at, target);
  }
  return first;
}

picture::picture(const tower& pegs)
    : count_(static_cast<std::size_t>(pegs.count())),
      width_(3 * (2 * count_ + 1) + 4) {
  assert(pegs.count() <= tower::most_drawn);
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
    const peg p = pegs.peg_of(disk);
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
  if (p == destination) {
    lengths_[row] = field + count_ + size + 1;
  }
}

void picture::move(const tower& pegs, peg from, peg to) {
  draw(from, pegs.height(from) - 1, 0);
  draw(to, pegs.height(to), pegs.top(from));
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
  if (count > tower::most_drawn) {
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
                  shown.move(pegs, from - 'A', to - 'A');
                  pegs.move(from - 'A', to - 'A');
                  shown.write();
                });
}

}  // namespace hanoi
