// moves.h: the move generator. Keeps no state between calls.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace hanoi {

// Writes the shortest sequence of moves that carries `count` disks from
// `source` to `destination` over `spare`, one "X to Y" line per move, each
// written to standard output the moment it is known. The labels are written
// as given. Writes nothing when count < 1. Memory and stack do not depend on
// the count, and the first line appears at once for any count. A failed
// write ends the program (see output.h).
void move_disks(char source, char destination, char spare, int count);

// The number of moves in that sequence, 2^count - 1, for count from 1 to
// 64; for more disks, 2^64 - 1, the most that a 64-bit count holds.
constexpr std::uint64_t fewest_moves(int count) {
  return count >= std::numeric_limits<std::uint64_t>::digits
             ? std::numeric_limits<std::uint64_t>::max()
             : (std::uint64_t{1} << count) - 1;
}

// Calls `each_move(line, from, to)` with the line of every move of that
// sequence, "X to Y" and a line end, and the labels of its two pegs, in
// order, the moment it is known: what move_disks writes, for whoever does
// more with a move than write it.
template <class Each_move>
void for_each_move(char source, char destination, char spare, int count,
                   Each_move each_move);

// The noun after a number of moves: " move" for 1, " moves" otherwise.
constexpr std::string_view moves_noun(std::uint64_t moves) {
  return moves == 1 ? " move" : " moves";
}

// The recursive definition (count - 1 disks to the spare peg, the largest to
// the destination, count - 1 disks on top of it) nests as deep as the count.
// The same sequence has a closed form that needs no nesting. Number the
// moves from 1 and the disks from 0, the smallest. Move k moves disk
// d = ctz(k), and each disk always goes round the same cycle of pegs:
// source, destination, spare when count - d is odd; source, spare,
// destination when it is even. So each disk only has to remember where it
// is in its cycle. The tests check this against the recursion.
template <class Each_move>
void for_each_move(char source, char destination, char spare, int count,
                   Each_move each_move) {
  if (count < 1) {
    return;
  }
  constexpr std::size_t line_size = 7;  // "X to Y" and a line end
  // (Each line in 8 bytes, so that a line is found by one scaled index.)
  using move_line = std::array<char, line_size + 1>;
  const auto make_line = [](char from, char to) {
    return move_line{from, ' ', 't', 'o', ' ', to, '\n', '\0'};
  };
  // The two cycles as the lines of their steps: 0 to 2 for count - d even,
  // 3 to 5 for count - d odd.
  struct step_pegs {
    char from;
    char to;
  };
  const std::array<step_pegs, 6> pegs{{
      {source, spare},
      {spare, destination},
      {destination, source},
      {source, destination},
      {destination, spare},
      {spare, source},
  }};
  const std::array<move_line, 6> lines{
      make_line(pegs[0].from, pegs[0].to), make_line(pegs[1].from, pegs[1].to),
      make_line(pegs[2].from, pegs[2].to), make_line(pegs[3].from, pegs[3].to),
      make_line(pegs[4].from, pegs[4].to), make_line(pegs[5].from, pegs[5].to),
  };
  constexpr std::array<std::uint8_t, 6> next_step{1, 2, 0, 4, 5, 3};
  constexpr std::uint8_t even_start = 0;
  constexpr std::uint8_t odd_start = 3;
  // Each disk's next step; a 64-bit move number names at most 64 disks.
  constexpr int number_bits = std::numeric_limits<std::uint64_t>::digits;
  std::array<std::uint8_t, number_bits> step{};
  for (std::size_t disk = 0; disk < step.size(); ++disk) {
    const bool odd = ((static_cast<std::size_t>(count) ^ disk) & 1U) != 0;
    step[disk] = odd ? odd_start : even_start;
  }
  // Below 64 disks the last move is 2^count - 1. From 64 disks on the loop
  // would stop after move 2^64 - 1, but each move is one write(2), and 2^64
  // of them take centuries even at a nanosecond each: every move that a run
  // can ever reach is numbered, and so written, exactly.
  const std::uint64_t last = fewest_moves(count);
  for (std::uint64_t k = 1;; ++k) {
    std::uint8_t& disk_step =
        step[static_cast<std::size_t>(std::countr_zero(k))];
    const move_line& line = lines[disk_step];
    each_move(std::string_view(line.data(), line_size), pegs[disk_step].from,
              pegs[disk_step].to);
    disk_step = next_step[disk_step];
    if (k == last) {
      return;
    }
  }
}

}  // namespace hanoi
