// tower.h: the pegs and the disks on them, for --draw and --play: where
// each disk is, the rules of a move, and the best move from anywhere. Fixed
// in size: at most 64 disks. It needs nothing else of the program but
// unreachable.h. What a move asks (the rules, the move, the tops) is
// inline: --play asks it for every move line.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "unreachable.h"

namespace hanoi {

// A peg: 0 for A, 1 for B, 2 for C.
using peg = int;

// The label of peg `p`: A, B or C.
constexpr char label_of(peg p) { return static_cast<char>('A' + p); }

// The peg labelled `label`, one of A, B and C.
constexpr peg peg_labelled(char label) { return label - 'A'; }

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

  // `count` disks, 1 to most_disks, on peg A.
  explicit tower(int count);

  [[nodiscard]] int count() const { return count_; }
  // The smallest disk on `p`, or 0 where there is none.
  [[nodiscard]] int top(peg p) const {
    const std::uint64_t disks = disks_[static_cast<std::size_t>(p)];
    return disks == 0 ? 0 : std::countr_zero(disks) + 1;
  }
  // How many disks stand on `p`.
  [[nodiscard]] int height(peg p) const {
    return heights_[static_cast<std::size_t>(p)];
  }
  // The peg that disk `disk`, 1 to count(), stands on.
  [[nodiscard]] peg peg_holding(int disk) const;
  // What moving the top disk of `from` to `to` would break.
  [[nodiscard]] refusal check(peg from, peg to) const {
    if (from == to) {
      return refusal::same_peg;
    }
    const std::uint64_t taken = disks_[static_cast<std::size_t>(from)];
    if (taken == 0) {
      return refusal::empty_peg;
    }
    // The lowest bit set is the top disk: a lower one on `to` is smaller.
    const std::uint64_t below = disks_[static_cast<std::size_t>(to)];
    if (below != 0 && std::countr_zero(below) < std::countr_zero(taken)) {
      return refusal::larger_on_smaller;
    }
    return refusal::none;
  }
  // Moves the top disk of `from` to `to`, and returns that disk; the move
  // must be legal.
  int move(peg from, peg to) {
    assert(check(from, to) == refusal::none);
    std::uint64_t& taken_from = disks_[static_cast<std::size_t>(from)];
    // The top disk is the lowest bit set.
    const std::uint64_t disk = taken_from & (~taken_from + 1);
    taken_from ^= disk;
    disks_[static_cast<std::size_t>(to)] |= disk;
    --heights_[static_cast<std::size_t>(from)];
    ++heights_[static_cast<std::size_t>(to)];
    // A legal move takes a disk. Told so, the compiler counts the zeros
    // without first testing for none, which it must allow for on a
    // processor without a count that gives 64 for 0.
    if (disk == 0) {
      unreachable();
    }
    return std::countr_zero(disk) + 1;
  }
  // Whether every disk stands on C.
  [[nodiscard]] bool solved() const { return heights_[2] == count_; }
  // The move a hint gives: the best next move, where the tower is not
  // solved. From any legal position the shortest way to C is unique: going
  // from the largest disk down with target C, a disk on its target leaves
  // the target as it is; a disk k that is not must move there, which takes
  // 2^(k-1) moves with what the smaller disks need first, and they get the
  // third peg as their target. The smallest disk not on its target moves
  // first.
  [[nodiscard]] best_move hint() const;

 private:
  int count_;
  // Each peg's disks as bits: bit k - 1 for disk k; and how many.
  std::array<std::uint64_t, 3> disks_{};
  std::array<int, 3> heights_{};
};

}  // namespace hanoi
