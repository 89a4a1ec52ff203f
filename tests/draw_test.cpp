// --draw with the real executable: every picture against a model of its
// own, the layout against literal examples, and the counts it does not
// draw.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "child.h"
#include "dialogue_text.h"
#include "reference.h"
#include "same_text.h"
#include "table.h"

namespace {

using hanoi_test::exited_with;
using hanoi_test::outcome;
using hanoi_test::run_hanoi;
using hanoi_test::same_text;

using hanoi_test::banner;
using hanoi_test::header;
using hanoi_test::last_turn;
using hanoi_test::prompt;
const std::string not_drawn =
    "The pegs are drawn only for 12 disks or fewer.\n";

// The pegs as three stacks of disk numbers (1 the smallest), bottom first,
// and their picture made the plain way: each row three whole fields, cut
// at its last non-blank.
class model {
 public:
  explicit model(int count) : count_(count) {
    for (int disk = count; disk >= 1; --disk) {
      pegs_[0].push_back(disk);
    }
  }

  // Plays a move line "X to Y", checking the puzzle's rules.
  void play(const std::string& line) {
    std::vector<int>& from = pegs_.at(static_cast<std::size_t>(line[0] - 'A'));
    std::vector<int>& to = pegs_.at(static_cast<std::size_t>(line[5] - 'A'));
    ASSERT_FALSE(from.empty()) << line;
    ASSERT_TRUE(to.empty() || to.back() > from.back()) << line;
    to.push_back(from.back());
    from.pop_back();
  }

  [[nodiscard]] bool all_on(char peg) const {
    return pegs_.at(static_cast<std::size_t>(peg - 'A')).size() ==
           static_cast<std::size_t>(count_);
  }

  [[nodiscard]] std::string picture() const {
    const auto n = static_cast<std::size_t>(count_);
    const std::size_t field = 2 * n + 1;
    const std::size_t width = 3 * field + 4;
    std::string text;
    for (std::size_t row = n + 1; row-- > 0;) {
      std::string line;
      for (std::size_t peg = 0; peg < pegs_.size(); ++peg) {
        std::string shown(field, ' ');
        if (row < pegs_[peg].size()) {
          const auto disk = static_cast<std::size_t>(pegs_[peg][row]);
          shown.replace(n - disk, 2 * disk + 1, 2 * disk + 1, '#');
        } else {
          shown[n] = '|';
        }
        line += (peg == 0 ? "" : "  ") + shown;
      }
      text += cut(line) + "\n";
    }
    text += std::string(width, '=') + "\n";
    std::string labels(width, ' ');
    for (std::size_t peg = 0; peg < 3; ++peg) {
      labels[peg * (field + 2) + n] = static_cast<char>('A' + peg);
    }
    return text + cut(labels) + "\n\n";
  }

 private:
  static std::string cut(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  }

  int count_;
  std::array<std::vector<int>, 3> pegs_;
};

// The turn of `count` disks drawn, as the model has it: the start picture,
// then each move line and the picture after it.
std::string drawn_turn(int count) {
  std::string moves;
  hanoi_test::recursive_moves('A', 'C', 'B', count, moves);
  model pegs(count);
  std::string text = banner + prompt + header + pegs.picture();
  for (std::size_t at = 0; at < moves.size(); at += 7) {
    const std::string line = moves.substr(at, 7);
    pegs.play(line);
    text += line + pegs.picture();
  }
  EXPECT_TRUE(pegs.all_on('C')) << count;
  return text;
}

struct draw_case {
  const char* name;
  int count;
};

constexpr draw_case draw_cases[] = {
    {"One", 1},  {"Two", 2},  {"Three", 3},   {"Four", 4},
    {"Five", 5}, {"Six", 6},  {"Seven", 7},   {"Eight", 8},
    {"Nine", 9}, {"Ten", 10}, {"Eleven", 11}, {"Widest", 12}};

class Draw : public testing::TestWithParam<draw_case> {};

// Every picture, at every move, is the model's.
TEST_P(Draw, PicturesEveryMoveAsTheModelDoes) {
  const int count = GetParam().count;
  const outcome result =
      run_hanoi(std::to_string(count) + "\n0\n", {.arguments = {"--draw"}});
  EXPECT_TRUE(same_text(result.out, drawn_turn(count) + last_turn));
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(exited_with(result, 0));
}

INSTANTIATE_TEST_SUITE_P(Counts, Draw, testing::ValuesIn(draw_cases),
                         hanoi_test::row_name{});

// The layout, byte for byte, as a person would draw it: two disks.
TEST(Draw, TwoDisksLookAsShown) {
  const outcome result = run_hanoi("2\n0\n", {.arguments = {"--draw"}});
  const std::string base =
      "===================\n"
      "  A      B      C\n"
      "\n";
  EXPECT_EQ(result.out, banner + prompt + header +
                            "  |      |      |\n"
                            " ###     |      |\n"
                            "#####    |      |\n" +
                            base +
                            "A to B\n"
                            "  |      |      |\n"
                            "  |      |      |\n"
                            "#####   ###     |\n" +
                            base +
                            "A to C\n"
                            "  |      |      |\n"
                            "  |      |      |\n"
                            "  |     ###   #####\n" +
                            base +
                            "B to C\n"
                            "  |      |      |\n"
                            "  |      |     ###\n"
                            "  |      |    #####\n" +
                            base + last_turn);
}

// One disk, the smallest picture, and the widest one's first rows and
// base: 79 columns, and no blank at a row's end.
TEST(Draw, TheSmallestAndTheWidestStartAsShown) {
  const std::size_t start = (banner + prompt + header).size();
  const std::string one_start =
      " |    |    |\n"
      "###   |    |\n"
      "=============\n"
      " A    B    C\n"
      "\n";
  const outcome one = run_hanoi("1\n0\n", {.arguments = {"--draw"}});
  EXPECT_EQ(one.out.substr(start, one_start.size()), one_start);

  const std::string blanks_26(26, ' ');
  const std::string twelve_start =
      std::string(12, ' ') + "|" + blanks_26 + "|" + blanks_26 + "|\n" +
      std::string(11, ' ') + "###" + std::string(25, ' ') + "|" + blanks_26 +
      "|\n";
  const outcome twelve = run_hanoi("12\n0\n", {.arguments = {"--draw"}});
  EXPECT_EQ(twelve.out.substr(start, twelve_start.size()), twelve_start);
  const std::size_t base = twelve.out.find('=');
  EXPECT_EQ(twelve.out.substr(base, 80), std::string(79, '=') + "\n");
}

// 13 disks and more: a line says why, then the moves as without --draw;
// they stream at once, for any count.
TEST(Draw, LeavesLargerCountsUndrawn) {
  std::string moves;
  hanoi_test::recursive_moves('A', 'C', 'B', 13, moves);
  const outcome result = run_hanoi("13\n0\n", {.arguments = {"--draw"}});
  EXPECT_TRUE(same_text(
      result.out, banner + prompt + header + not_drawn + moves + last_turn));

  hanoi_test::child largest({.arguments = {"--draw"}});
  largest.send("2147483647\n");
  largest.read_until(header + not_drawn + "A to C\nA to B\nC to B\n");
  largest.close_output();
  (void)largest.finish();
}

// Zero and less draw nothing: the turn ends as it does without --draw.
TEST(Draw, DrawsNothingForZeroOrLess) {
  for (const char* answer : {"0\n", "-1\n", "-2147483648\n"}) {
    const outcome result = run_hanoi(answer, {.arguments = {"--draw"}});
    EXPECT_EQ(result.out, last_turn) << answer;
    EXPECT_TRUE(exited_with(result, 0)) << answer;
  }
}

struct draw_arguments_case {
  const char* name;
  std::vector<std::string> arguments;
};

const draw_arguments_case draw_arguments_cases[] = {
    {"Draw", {"--draw"}},
    {"DrawTwice", {"--draw", "--draw"}},
    {"DrawThenEndOfOptions", {"--draw", "--"}},
};

class DrawArguments : public testing::TestWithParam<draw_arguments_case> {};

// However --draw is given, the dialogue runs drawn.
TEST_P(DrawArguments, StartTheDialogueDrawn) {
  const outcome result =
      run_hanoi("1\n0\n", {.arguments = GetParam().arguments});
  EXPECT_EQ(result.out, drawn_turn(1) + last_turn);
  EXPECT_TRUE(exited_with(result, 0));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, DrawArguments,
                         testing::ValuesIn(draw_arguments_cases),
                         hanoi_test::row_name{});

}  // namespace
