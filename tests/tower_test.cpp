// The pegs for --draw and --play: the rules of a move, and the best move
// from any position, against a breadth-first search of every position.

#include "tower.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "table.h"

namespace {

using hanoi::peg;
using hanoi::refusal;
using hanoi::tower;

// A position of n disks as a number in base 3: digit k - 1 is the peg of
// disk k.
using position = std::uint32_t;

std::uint32_t power_of_three(int n) {
  std::uint32_t p = 1;
  for (int i = 0; i < n; ++i) {
    p *= 3;
  }
  return p;
}

peg peg_in(position at, int disk) {
  return static_cast<peg>(at / power_of_three(disk - 1) % 3);
}

// The tower of `disks` disks at `at`, reached from the start by legal
// moves: those of the path that the search from the start found, each
// stored as 3 from + to.
tower reach(int disks, const std::vector<int>& parent_move,
            const std::vector<position>& parent, position at) {
  std::vector<int> moves;
  for (position p = at; p != 0; p = parent[p]) {
    moves.insert(moves.begin(), parent_move[p]);
  }
  tower pegs(disks);
  for (const int move : moves) {
    // A move returns the disk it moved: the one that was on top.
    const int top = pegs.top(move / 3);
    EXPECT_EQ(pegs.move(move / 3, move % 3), top);
  }
  return pegs;
}

// Every position of 1 to 6 disks: the hint is a first step of a shortest
// path to all disks on C, and its count is that path's length.
TEST(Tower, HintIsTheFirstStepOfTheShortestWayFromEveryPosition) {
  for (int disks = 1; disks <= 6; ++disks) {
    const std::uint32_t positions = power_of_three(disks);
    // Distances to the goal (every disk on C), by a search from the goal:
    // moves are reversible, so the distance is the same both ways.
    const position goal = positions - 1;  // every digit 2
    std::vector<int> to_goal(positions, -1);
    // Also a way from the start to every position, to reach it by moves.
    std::vector<position> parent(positions, 0);
    std::vector<int> parent_move(positions, 0);
    std::vector<bool> reached(positions, false);
    const auto neighbours = [disks](position at) {
      std::vector<std::pair<position, int>> next;
      for (peg from = 0; from < 3; ++from) {
        for (peg to = 0; to < 3; ++to) {
          // The smallest disk on `from` may go to `to` unless a smaller
          // one is there.
          int top_from = 0;
          int top_to = 0;
          for (int d = disks; d >= 1; --d) {
            if (peg_in(at, d) == from) {
              top_from = d;
            }
            if (peg_in(at, d) == to) {
              top_to = d;
            }
          }
          if (from == to || top_from == 0 ||
              (top_to != 0 && top_to < top_from)) {
            continue;
          }
          const std::uint32_t place = power_of_three(top_from - 1);
          next.emplace_back(at + place * static_cast<std::uint32_t>(to) -
                                place * static_cast<std::uint32_t>(from),
                            from * 3 + to);
        }
      }
      return next;
    };
    std::deque<position> queue{goal};
    to_goal[goal] = 0;
    while (!queue.empty()) {
      const position at = queue.front();
      queue.pop_front();
      for (const auto& [next, move] : neighbours(at)) {
        if (to_goal[next] < 0) {
          to_goal[next] = to_goal[at] + 1;
          queue.push_back(next);
        }
      }
    }
    queue = {0};
    reached[0] = true;
    while (!queue.empty()) {
      const position at = queue.front();
      queue.pop_front();
      for (const auto& [next, move] : neighbours(at)) {
        if (!reached[next]) {
          reached[next] = true;
          parent[next] = at;
          parent_move[next] = move;
          queue.push_back(next);
        }
      }
    }
    for (position at = 0; at < positions; ++at) {
      ASSERT_TRUE(reached[at]);
      const tower pegs = reach(disks, parent_move, parent, at);
      for (int d = 1; d <= disks; ++d) {
        ASSERT_EQ(pegs.peg_holding(d), peg_in(at, d));
      }
      if (at == goal) {
        EXPECT_TRUE(pegs.solved());
        continue;
      }
      ASSERT_FALSE(pegs.solved());
      const hanoi::best_move best = pegs.hint();
      EXPECT_EQ(best.moves_to_go, static_cast<std::uint64_t>(to_goal[at]))
          << disks << " disks at " << at;
      ASSERT_EQ(pegs.check(best.from, best.to), refusal::none);
      tower after = pegs;
      after.move(best.from, best.to);
      position next = 0;
      for (int d = 1; d <= disks; ++d) {
        next += power_of_three(d - 1) *
                static_cast<std::uint32_t>(after.peg_holding(d));
      }
      EXPECT_EQ(to_goal[next], to_goal[at] - 1)
          << disks << " disks at " << at << ": the hint leads away";
    }
  }
}

// 64 disks: the counts are exact to the last of the 64 bits.
TEST(Tower, HintCountsAreExactForSixtyFourDisks) {
  tower pegs(64);
  EXPECT_EQ(pegs.hint().moves_to_go, UINT64_MAX);
  EXPECT_EQ(pegs.hint().from, 0);
  EXPECT_EQ(pegs.hint().to, 1);  // an even count starts on the spare
  pegs.move(0, 2);               // the smallest to C: one move off the best way
  EXPECT_EQ(pegs.hint().moves_to_go, UINT64_MAX);
  EXPECT_EQ(pegs.hint().from, 2);
  EXPECT_EQ(pegs.hint().to, 1);
  pegs.move(2, 1);
  EXPECT_EQ(pegs.hint().moves_to_go, UINT64_MAX - 1);
  tower odd(63);
  EXPECT_EQ(odd.hint().moves_to_go, UINT64_MAX >> 1);
  EXPECT_EQ(odd.hint().to, 2);  // an odd count starts on C
}

struct rule_case {
  const char* name;
  std::vector<std::array<peg, 2>> before;  // legal moves made first
  peg from;
  peg to;
  refusal expected;
};

const rule_case rule_cases[] = {
    {"Legal", {}, 0, 2, refusal::none},
    {"SamePeg", {}, 0, 0, refusal::same_peg},
    {"SameEmptyPeg", {}, 1, 1, refusal::same_peg},
    {"EmptyPeg", {}, 1, 2, refusal::empty_peg},
    {"LargerOnSmaller", {{0, 2}}, 0, 2, refusal::larger_on_smaller},
    {"SmallerOnLarger", {{0, 2}, {0, 1}}, 2, 1, refusal::none},
};

class Rules : public testing::TestWithParam<rule_case> {};

// The rules, in their order: another peg, a disk to take, no larger disk
// on a smaller one.
TEST_P(Rules, AreCheckedInOrder) {
  const rule_case& c = GetParam();
  tower pegs(3);
  for (const auto& [from, to] : c.before) {
    pegs.move(from, to);
  }
  EXPECT_EQ(pegs.check(c.from, c.to), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Moves, Rules, testing::ValuesIn(rule_cases),
                         hanoi_test::row_name{});

}  // namespace
