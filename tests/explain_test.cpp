// The solution as the recursion makes it: the list against literal texts
// and against the recursion written out here, with and without the
// pictures; the headings at a move, and the path of every move, against
// the same recursion; and the counts it does not explain.

#include "explain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture.h"
#include "moves.h"
#include "picture.h"
#include "reference.h"
#include "same_text.h"
#include "table.h"

namespace {

using hanoi_test::capture_stdout;
using hanoi_test::same_text;

const std::string not_explained =
    "The recursion is shown only for 12 disks or fewer.\n";
const std::string not_drawn =
    "The pegs are drawn only for 12 disks or fewer.\n";

std::string explained(int count, bool draw = false) {
  return capture_stdout([&] { hanoi::write_explained_moves(count, draw); });
}

// The list straight from the recursion: a tower's heading, then its parts
// one level deeper, a part of one disk its move line alone. Beside the
// text, the path of each move: the headings open at its line, and the line.
class recursion {
 public:
  explicit recursion(int count) {
    if (count >= 1) {
      tower(count, {'A', 'C', 'B'}, 0);
    }
  }
  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] const std::vector<std::string>& paths() const { return paths_; }

 private:
  // Which pegs a tower or a part goes from, to and via.
  struct pegs {
    char from;
    char to;
    char via;
  };

  void tower(int disks, pegs on, int depth) {
    const std::string heading =
        indent(depth) + "Move " + std::to_string(disks) +
        (disks == 1 ? " disk" : " disks") + " from " + on.from + " to " +
        on.to + " via " + on.via + ":\n";
    text_ += heading;
    open_.push_back(heading);
    part(disks - 1, {on.from, on.via, on.to}, depth + 1);
    move(on.from, on.to, depth + 1);
    part(disks - 1, {on.via, on.to, on.from}, depth + 1);
    open_.pop_back();
  }
  void part(int disks, pegs on, int depth) {
    if (disks >= 2) {
      tower(disks, on, depth);
    } else if (disks == 1) {
      move(on.from, on.to, depth);
    }
  }
  void move(char from, char to, int depth) {
    const std::string line = indent(depth) + from + " to " + to + "\n";
    text_ += line;
    std::string path;
    for (const std::string& heading : open_) {
      path += heading;
    }
    paths_.push_back(path + line);
  }
  static std::string indent(int depth) {
    std::string blanks(2 * static_cast<std::size_t>(depth), ' ');
    return blanks;
  }

  std::string text_;
  std::vector<std::string> open_;
  std::vector<std::string> paths_;
};

// The lines one by one, each with its line end; each has as many blanks
// as its depth says, and together they are the text written.
std::string text_of(const hanoi::explained_lines& lines) {
  std::string text;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const std::string_view line = lines.line(at);
    EXPECT_EQ(line.find_first_not_of(' '),
              2 * static_cast<std::size_t>(lines.depth(at)))
        << line;
    text += line;
    text += '\n';
  }
  EXPECT_EQ(text, lines.text());
  return text;
}

bool is_heading(std::string_view line) {
  return line.substr(line.find_first_not_of(' ')).starts_with("Move ");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at) + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

struct whole_case {
  const char* name;
  int count;
  const char* text;
};

const whole_case whole_cases[] = {
    {"One", 1,
     "Move 1 disk from A to C via B:\n"
     "  A to C\n"},
    {"Two", 2,
     "Move 2 disks from A to C via B:\n"
     "  A to B\n"
     "  A to C\n"
     "  B to C\n"},
    {"Three", 3,
     "Move 3 disks from A to C via B:\n"
     "  Move 2 disks from A to B via C:\n"
     "    A to C\n"
     "    A to B\n"
     "    C to B\n"
     "  A to C\n"
     "  Move 2 disks from B to C via A:\n"
     "    B to A\n"
     "    B to C\n"
     "    A to C\n"},
    {"Four", 4,
     "Move 4 disks from A to C via B:\n"
     "  Move 3 disks from A to B via C:\n"
     "    Move 2 disks from A to C via B:\n"
     "      A to B\n"
     "      A to C\n"
     "      B to C\n"
     "    A to B\n"
     "    Move 2 disks from C to B via A:\n"
     "      C to A\n"
     "      C to B\n"
     "      A to B\n"
     "  A to C\n"
     "  Move 3 disks from B to C via A:\n"
     "    Move 2 disks from B to A via C:\n"
     "      B to C\n"
     "      B to A\n"
     "      C to A\n"
     "    B to C\n"
     "    Move 2 disks from A to C via B:\n"
     "      A to B\n"
     "      A to C\n"
     "      B to C\n"},
};

class ExplainWhole : public testing::TestWithParam<whole_case> {};

// The smallest lists, as a person writes them out.
TEST_P(ExplainWhole, WritesTheListAsShown) {
  EXPECT_EQ(explained(GetParam().count), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Counts, ExplainWhole, testing::ValuesIn(whole_cases),
                         hanoi_test::row_name{});

struct count_case {
  const char* name;
  int count;
};

constexpr count_case count_cases[] = {
    {"One", 1},  {"Two", 2},  {"Three", 3},   {"Four", 4},
    {"Five", 5}, {"Six", 6},  {"Seven", 7},   {"Eight", 8},
    {"Nine", 9}, {"Ten", 10}, {"Eleven", 11}, {"Twelve", 12}};

class Explain : public testing::TestWithParam<count_case> {};

// Every line, heading or move, where the recursion puts it; the move lines
// without their blanks are the solver's list; and there is a heading for
// every tower of two disks or more, one for a tower of one.
TEST_P(Explain, WritesEveryLineAsTheRecursionDoes) {
  const int count = GetParam().count;
  const std::string text = explained(count);
  EXPECT_TRUE(same_text(text, recursion(count).text()));

  std::string moves;
  std::uint64_t headings = 0;
  for (const std::string& line : lines_of(text)) {
    if (is_heading(line)) {
      ++headings;
    } else {
      moves += line.substr(line.find_first_not_of(' '));
    }
  }
  EXPECT_TRUE(same_text(
      moves, capture_stdout([&] { hanoi::move_disks('A', 'C', 'B', count); })));
  EXPECT_EQ(headings, count == 1 ? 1 : (std::uint64_t{1} << (count - 1)) - 1);
}

// With the pictures: --draw's turn, the start picture and a picture after
// each move line, with the recursion's lines in place of the bare moves.
TEST_P(Explain, DrawsAPictureAfterEveryMoveLine) {
  const int count = GetParam().count;
  // --draw's turn cut into its pictures: each ends with an empty line,
  // and each after the first follows a move line.
  const std::string drawn =
      capture_stdout([&] { hanoi::write_drawn_moves(count); });
  std::vector<std::string> pictures;
  for (std::size_t at = 0; at < drawn.size();) {
    const std::size_t end = drawn.find("\n\n", at) + 2;
    pictures.push_back(drawn.substr(at, end - at));
    at = end;
  }
  ASSERT_EQ(pictures.size(), hanoi::fewest_moves(count) + 1);
  std::string expected = pictures[0];
  std::size_t moves = 0;
  for (const std::string& line : lines_of(recursion(count).text())) {
    expected += line;
    if (!is_heading(line)) {
      expected += pictures[++moves].substr(std::string_view("A to C\n").size());
    }
  }
  EXPECT_TRUE(same_text(explained(count, true), expected));
}

// The path of every move: the headings open where the recursion writes its
// line, then the line; the widest of their lines is a heading of two disks
// at depth count - 2 (the whole tower's, for one disk).
TEST_P(Explain, ShowsThePathOfEveryMove) {
  const int count = GetParam().count;
  const recursion lines(count);
  const std::vector<std::string>& paths = lines.paths();
  ASSERT_EQ(paths.size(), hanoi::fewest_moves(count));
  std::size_t widest = 0;
  for (std::uint64_t move = 1; move <= paths.size(); ++move) {
    const hanoi::explained_lines path = hanoi::path_of(count, move);
    ASSERT_EQ(text_of(path), paths[move - 1]) << "move " << move;
    for (std::size_t at = 0; at < path.size(); ++at) {
      widest = std::max(widest, path.line(at).size());
    }
  }
  const auto expected_widest =
      static_cast<std::size_t>(count == 1 ? 30 : 2 * count + 27);
  EXPECT_EQ(widest, expected_widest);
  EXPECT_EQ(static_cast<std::size_t>(hanoi::widest_path_line(count)),
            expected_widest);
}

INSTANTIATE_TEST_SUITE_P(Counts, Explain, testing::ValuesIn(count_cases),
                         hanoi_test::row_name{});

// The headings that begin at a move, and the depth of its line.
struct headings_case {
  const char* name;
  int count;
  int depth;  // of the move's line
  std::uint64_t move;
  const char* line;  // the move's, without blanks
  const char* headings;
};

constexpr headings_case headings_cases[] = {
    {"OneDisk", 1, 1, 1, "A to C", "Move 1 disk from A to C via B:\n"},
    {"TwoDisks", 2, 1, 1, "A to B", "Move 2 disks from A to C via B:\n"},
    {"TwoDisksLargest", 2, 1, 2, "A to C", ""},
    {"ThreeDisksFirst", 3, 2, 1, "A to C",
     "Move 3 disks from A to C via B:\n"
     "  Move 2 disks from A to B via C:\n"},
    {"ThreeDisksLargest", 3, 1, 4, "A to C", ""},
    {"ThreeDisksSecondHalf", 3, 2, 5, "B to A",
     "  Move 2 disks from B to C via A:\n"},
    {"FourDisksSecondHalf", 4, 3, 9, "B to C",
     "  Move 3 disks from B to C via A:\n"
     "    Move 2 disks from B to A via C:\n"},
    {"FourDisksDiskThree", 4, 2, 12, "B to C", ""},
    {"TwelveDisksLast", 12, 11, 4095, "C to B", ""},
    {"TwelveDisksLargest", 12, 1, 2048, "A to C", ""},
};

class HeadingsAt : public testing::TestWithParam<headings_case> {};

TEST_P(HeadingsAt, BeginTheTowersThatBeginAtTheMove) {
  const headings_case& c = GetParam();
  const std::string_view line = c.line;
  EXPECT_EQ(text_of(hanoi::headings_at(c.count, c.move, line[0], line[5])),
            c.headings);
  EXPECT_EQ(hanoi::move_depth(c.count, c.move), c.depth);
}

INSTANTIATE_TEST_SUITE_P(Moves, HeadingsAt, testing::ValuesIn(headings_cases),
                         hanoi_test::row_name{});

// One disk with its pictures, byte for byte.
TEST(Explain, DrawsOneDiskAsShown) {
  const std::string base =
      "=============\n"
      " A    B    C\n"
      "\n";
  EXPECT_EQ(explained(1, true),
            " |    |    |\n"
            "###   |    |\n" +
                base +
                "Move 1 disk from A to C via B:\n"
                "  A to C\n"
                " |    |    |\n"
                " |    |   ###\n" +
                base);
}

// 13 disks and more: a line says why, after --draw's own where the pegs
// were to be drawn, then the moves as without either.
TEST(Explain, LeavesLargerCountsUnexplained) {
  std::string moves;
  hanoi_test::recursive_moves('A', 'C', 'B', 13, moves);
  EXPECT_TRUE(same_text(explained(13), not_explained + moves));
  EXPECT_TRUE(
      same_text(explained(13, true), not_drawn + not_explained + moves));
}

// Zero and less: nothing, drawn or not.
TEST(Explain, WritesNothingForZeroOrLess) {
  for (const int count : {0, -1, -2147483647 - 1}) {
    EXPECT_EQ(explained(count), "") << count;
    EXPECT_EQ(explained(count, true), "") << count;
  }
}

}  // namespace
