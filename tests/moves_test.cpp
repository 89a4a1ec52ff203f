// The move generator against the lines the puzzle's definition gives, and
// against the rules of the puzzle itself.

#include "moves.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "reference.h"
#include "same_text.h"
#include "table.h"

namespace {

using hanoi_test::capture_stdout;
using hanoi_test::recursive_moves;

// Returns the text that move_disks writes to standard output for one call, so that a test can
// compare it as a string.
std::string moves_of(char source, char destination, char spare, int count) {
  return capture_stdout(
      [&] { hanoi::move_disks(source, destination, spare, count); });
}

struct moves_case {
  const char* name;
  char source;
  char destination;
  char spare;
  int count;
  const char* lines;
};

// A count of zero or less must write nothing, down to INT_MIN. The X, Y, Z rows show that the
// labels are taken from the arguments, not fixed as A, B, C.
constexpr moves_case moves_cases[] = {
    {"Zero", 'A', 'C', 'B', 0, ""},
    {"Negative", 'A', 'C', 'B', -2, ""},
    {"Smallest", 'A', 'C', 'B', INT_MIN, ""},
    {"One", 'A', 'C', 'B', 1, "A to C\n"},
    {"Two", 'A', 'C', 'B', 2, "A to B\nA to C\nB to C\n"},
    {"Three", 'A', 'C', 'B', 3,
     "A to C\nA to B\nC to B\nA to C\nB to A\nB to C\nA to C\n"},
    {"Four", 'A', 'C', 'B', 4,
     "A to B\nA to C\nB to C\nA to B\nC to A\nC to B\nA to B\nA to C\n"
     "B to C\nB to A\nC to A\nB to C\nA to B\nA to C\nB to C\n"},
    {"OtherLabelsOne", 'X', 'Y', 'Z', 1, "X to Y\n"},
    {"OtherLabelsTwo", 'X', 'Y', 'Z', 2, "X to Z\nX to Y\nZ to Y\n"},
};

class MoveDisks : public testing::TestWithParam<moves_case> {};

TEST_P(MoveDisks, WritesTheListedLines) {
  const moves_case& c = GetParam();
  EXPECT_EQ(moves_of(c.source, c.destination, c.spare, c.count), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Counts, MoveDisks, testing::ValuesIn(moves_cases),
                         hanoi_test::row_name{});

// Plays the lines on three pegs and fails at the first broken rule.
void expect_solves(const std::string& lines, int count) {
  std::array<std::vector<int>, 3> pegs;
  // Largest disk first, so that back() is the top of a peg: a count of 3 stacks 3, 2, 1.
  for (int disk = count; disk >= 1; --disk) {
    pegs[0].push_back(disk);
  }
  std::istringstream moves(lines);
  std::string line;
  std::size_t number = 0;
  while (std::getline(moves, line)) {
    ++number;
    // getline has dropped the line end, leaving six characters as in "A to C". This check must
    // come first, since line[5] is read below.
    ASSERT_EQ(line.size(), 6U) << "line " << number;
    ASSERT_EQ(line.substr(1, 4), " to ") << "line " << number;
    // A letter before 'A' gives a negative difference, which wraps to a huge size_t, so the one
    // test against 3 rejects letters on both sides of the range.
    const auto from = static_cast<std::size_t>(line[0] - 'A');
    const auto to = static_cast<std::size_t>(line[5] - 'A');
    ASSERT_TRUE(from < 3 && to < 3 && from != to) << "line " << number;
    // Must precede the size comparison and the move, as back() and pop_back() are undefined on an
    // empty vector.
    ASSERT_FALSE(pegs[from].empty()) << "empty peg, line " << number;
    ASSERT_TRUE(pegs[to].empty() || pegs[to].back() > pegs[from].back())
        << "larger disk on a smaller one, line " << number;
    pegs[to].push_back(pegs[from].back());
    pegs[from].pop_back();
  }
  // The fewest moves possible, 7 for three disks, so a legal but roundabout solution fails too.
  EXPECT_EQ(number, (std::size_t{1} << count) - 1);
  EXPECT_TRUE(pegs[0].empty() && pegs[1].empty());
  EXPECT_EQ(pegs[2].size(), static_cast<std::size_t>(count));
}

// An ASSERT in expect_solves returns only from that helper, so the comparison with the recursive
// definition still runs after a broken rule. The largest count, 18, gives 262143 lines.
TEST(MoveDisks, SolvesEveryCountUpTo18AsTheDefinitionDoes) {
  for (int count = 1; count <= 18; ++count) {
    SCOPED_TRACE(count);
    const std::string lines = moves_of('A', 'C', 'B', count);
    expect_solves(lines, count);
    std::string expected;
    recursive_moves('A', 'C', 'B', count, expected);
    EXPECT_TRUE(hanoi_test::same_text(lines, expected));
  }
}

}  // namespace
