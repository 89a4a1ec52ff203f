#include "tower.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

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

}  // namespace

tower::tower(int count) : count_(count) {
  assert(count >= 1 && count <= most_disks);
  // The bits of disks 1 to count.
  disks_[0] = ~std::uint64_t{0} >> static_cast<unsigned>(most_disks - count);
  heights_[0] = count;
}

peg tower::peg_holding(int disk) const {
  const std::uint64_t bit = bit_of(disk);
  return (disks_[0] & bit) != 0 ? 0 : (disks_[1] & bit) != 0 ? 1 : 2;
}

best_move tower::hint() const {
  assert(!solved());
  best_move first{0, 0, 0};
  peg target = destination;
  for (int disk = count_; disk >= 1; --disk) {
    const peg at = peg_holding(disk);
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

}  // namespace hanoi
