#include "moves.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "output.h"

namespace hanoi {
namespace {

// "X to Y" and a line end.
constexpr std::size_t move_line_size = 7;
using move_line = std::array<char, move_line_size>;

constexpr move_line make_line(char from, char to) {
  return {from, ' ', 't', 'o', ' ', to, '\n'};
}

constexpr int number_bits = std::numeric_limits<std::uint64_t>::digits;

}  // namespace

// The recursive definition (count - 1 disks to the spare peg, the largest to
// the destination, count - 1 disks on top of it) nests as deep as the count.
// The same sequence has a closed form that needs no nesting. Number the
// moves from 1 and the disks from 0, the smallest. Move k moves disk
// d = ctz(k), and each disk always goes round the same cycle of pegs:
// source, destination, spare when count - d is odd; source, spare,
// destination when it is even. So each disk only has to remember where it
// is in its cycle. The tests check this against the recursion.
void move_disks(char source, char destination, char spare, int count) {
  if (count < 1) {
    return;
  }
  // The two cycles as the lines of their steps: 0 to 2 for count - d even,
  // 3 to 5 for count - d odd.
  const std::array<move_line, 6> lines{
      make_line(source, spare),       make_line(spare, destination),
      make_line(destination, source), make_line(source, destination),
      make_line(destination, spare),  make_line(spare, source),
  };
  constexpr std::array<std::uint8_t, 6> next_step{1, 2, 0, 4, 5, 3};
  // Each disk's next step; a 64-bit move number names at most 64 disks.
  std::array<std::uint8_t, number_bits> step{};
  for (std::size_t disk = 0; disk < step.size(); ++disk) {
    const bool odd = ((static_cast<std::size_t>(count) ^ disk) & 1U) != 0;
    step[disk] = odd ? 3 : 0;
  }
  // Below 64 disks the last move is 2^count - 1. From 64 disks on the loop
  // would stop after move 2^64 - 1, but each move is one write(2), and 2^64
  // of them take centuries even at a nanosecond each: every move that a run
  // can ever reach is numbered, and so written, exactly.
  const std::uint64_t last = count >= number_bits
                                 ? std::numeric_limits<std::uint64_t>::max()
                                 : (std::uint64_t{1} << count) - 1;
  for (std::uint64_t k = 1;; ++k) {
    std::uint8_t& disk_step =
        step[static_cast<std::size_t>(std::countr_zero(k))];
    const move_line& line = lines[disk_step];
    write_out({line.data(), line.size()});
    disk_step = next_step[disk_step];
    if (k == last) {
      return;
    }
  }
}

}  // namespace hanoi
