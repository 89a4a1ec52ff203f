// The game on the screen without a terminal: the scene over scripts of
// keys and clicks, driven by the loop on a clock of the test's own, and
// what the screen shows at given times; its pace; its keys line.

#include "game.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "animate.h"
#include "animate_loop.h"
#include "picture.h"
#include "table.h"
#include "test_terminal.h"
#include "tower.h"

namespace {

using hanoi_test::frame_time;
using hanoi_test::happening;
using hanoi_test::second;
using hanoi_test::test_terminal;

// A game of `count` disks at `speed` moves a second, on a terminal that
// follows `script`.
class game {
 public:
  game(int count, std::uint32_t speed, std::deque<happening> script)
      : terminal_(std::move(script)),
        pegs_(count),
        shown_(pegs_),
        scene_(pegs_, shown_, speed) {}

  void run() { hanoi::run_scene(terminal_, scene_); }

  [[nodiscard]] const test_terminal& terminal() const { return terminal_; }
  [[nodiscard]] const hanoi::tower& pegs() const { return pegs_; }
  hanoi::game_scene& scene() { return scene_; }

 private:
  test_terminal terminal_;
  hanoi::tower pegs_;
  hanoi::picture shown_;
  hanoi::game_scene scene_;
};

// The screen's rows (from 1) as the frames written up to `until` leave
// them: each frame's rows are the cursor put at a row's start, its text,
// and the rest of the line erased; a frame that erases the screen first
// leaves the rows it does not write empty.
std::vector<std::string> screen_at(const test_terminal& terminal,
                                   std::int64_t until, int rows) {
  std::vector<std::string> screen(static_cast<std::size_t>(rows));
  constexpr std::size_t none = std::string::npos;
  const std::string erase = "\x1b[K";
  for (const auto& frame : terminal.frames()) {
    if (frame.at > until) {
      break;
    }
    const std::string& bytes = frame.bytes;
    if (bytes.find("\x1b[2J") != none) {
      screen.assign(screen.size(), "");
    }
    for (std::size_t at = 0; (at = bytes.find("\x1b[", at)) != none;) {
      const std::size_t digits_end =
          bytes.find_first_not_of("0123456789", at + 2);
      if (digits_end == at + 2 || digits_end == none ||
          bytes.compare(digits_end, 3, ";1H") != 0) {
        at += 2;
        continue;
      }
      const std::size_t row = std::stoul(bytes.substr(at + 2, digits_end));
      const std::size_t text = digits_end + 3;
      const std::size_t stop = bytes.find(erase, text);
      if (stop == none || row < 1 || row > screen.size()) {
        ADD_FAILURE() << "a row not written as rows are: " << bytes.substr(at);
        break;
      }
      screen[row - 1] = bytes.substr(text, stop - text);
      at = stop + erase.size();
    }
  }
  return screen;
}

// What the screen shows at a time: the status line, and the flight row.
struct look {
  std::int64_t at;
  std::string status;
  std::string flight;
};

struct game_case {
  const char* name;
  int count;
  std::uint32_t speed;
  std::vector<happening> script;
  std::vector<look> looks;
  std::string verdict;
  // When the turn ends (where it is not 0).
  std::int64_t end = 0;
};

// A click of the left button at `column` and `row` as a terminal with
// mode 1006 reports it, and in the old form.
std::string sgr_click(int column, int row) {
  return "\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row) + "M";
}
std::string old_click(int column, int row) {
  return std::string("\x1b[M ") + static_cast<char>(32 + column) +
         static_cast<char>(32 + row);
}

// With 3 disks, peg A's field is columns 1 to 7 (its centre 4), B's 10 to
// 16, C's 19 to 25; a disk lifted off A rests in the flight row centred
// on column 4. At 4 moves a second every lift and carry is over well
// within a second.
const std::string disk_1_over_a = "  ###";
const std::string disk_2_over_a = " #####";

const game_case game_cases[] = {
    {"ALiftRaisesTheTopDiskOverItsPeg",
     3,
     4,
     {{0, "a"}, {second, "q"}},
     {{second / 2, "Move 1: A to ?", disk_1_over_a}},
     "Given up after 0 moves.\n"},
    {"CapitalsNamePegsToo",
     3,
     4,
     {{0, "A"}, {second, "C"}, {2 * second, "Q"}},
     {{second / 2, "Move 1: A to ?", disk_1_over_a},
      {3 * second / 2, "Move 2:", ""}},
     "Given up after 1 move.\n"},
    {"TheSamePegSetsItBackUncounted",
     3,
     4,
     {{0, "a"}, {second, "a"}, {2 * second, "q"}},
     {{3 * second / 2, "Move 1:", ""}},
     "Given up after 0 moves.\n"},
    {"AnEmptyPegIsRefusedAndNothingLifted",
     3,
     4,
     {{0, "b"}, {second, "q"}},
     {{second / 2, "Move 1: There is no disk on B.", ""}},
     "Given up after 0 moves.\n"},
    {"ARefusedMoveLeavesTheDiskLifted",
     3,
     4,
     {{0, "ac"},
      {second, "a"},
      {2 * second, "c"},
      {3 * second, "b"},
      {4 * second, "q"}},
     {{5 * second / 2, "Move 2: Disk 2 cannot go on disk 1.", disk_2_over_a},
      {7 * second / 2, "Move 3:", ""}},
     "Given up after 2 moves.\n"},
    // At 1 a second the carry of disk 1 from A to C, 22 steps of 1/26 s,
    // is in flight at 0.5 s.
    {"AMoveIsCountedOnlyOnceItIsDown",
     3,
     1,
     {{0, "a"}, {second / 10, "c"}, {2 * second, "q"}},
     {{second / 2, "Move 1: A to C", "            ###"},
      {3 * second / 2, "Move 2:", ""}},
     "Given up after 1 move.\n"},
    // 1 disk at 1 a second: steps of 1/14 s. The lift's 2 steps go at 1 a
    // second to 0.05 s and at 2 after the +: it rests at 96428572 ns
    // (142857143 ns times moves a second reached), where the c that came
    // with the + begins the carry, 12 steps at 2 a second.
    {"KeysWaitForTheFlightButPlusActsAtOnce",
     1,
     1,
     {{0, "a"}, {second / 20, "c+"}},
     {{second / 20 + frame_time, "Move 1: A to ?", ""}},
     "Solved in 1 move, the fewest there are.\n",
     96'428'572 + 428'571'429},
    // The first a lifts the disk; of the 101 that come while it rises,
    // 64 wait, and the 65th a acted on in all leaves it lifted.
    {"AtMost64KeysWait",
     1,
     1,
     {{0, "a"}, {second / 100, std::string(101, 'a')}, {100 * second, "q"}},
     {{99 * second, "Move 1: A to ?", "###"}},
     "Given up after 0 moves.\n",
     100 * second + 142'857'143},
    {"AHintIsForTheDiskSetBackAndLeavesItLifted",
     3,
     4,
     {{0, "ab"}, {second, "a"}, {2 * second, "?"}, {3 * second, "q"}},
     {{5 * second / 2, "Move 2: Hint: B to C (7 moves to go)", disk_2_over_a}},
     "Given up after 1 move.\n"},
    // The set-back of disk 1 off A, 2 steps at 4 a second, ends the turn.
    {"QSetsALiftedDiskBackFirst",
     3,
     4,
     {{0, "a"}, {second, "q"}},
     {},
     "Given up after 0 moves.\n",
     second + 19'230'770},
    {"QWithNothingLiftedEndsAtOnce",
     3,
     4,
     {{second, "Q"}},
     {},
     "Given up after 0 moves.\n",
     second},
    {"SolvedInTheFewest",
     3,
     4,
     {{0, "acabcbacbabcac"}},
     {},
     "Solved in 7 moves, the fewest there are.\n"},
    {"SolvedInMore",
     2,
     4,
     {{0, "accbacbaac"}},
     {},
     "Solved in 5 moves; the fewest is 3.\n"},
    {"AClickActsAsItsPegsLetter",
     3,
     4,
     {{0, sgr_click(4, 5)}, {second, sgr_click(25, 1)}, {2 * second, "q"}},
     {{second / 2, "Move 1: A to ?", disk_1_over_a},
      {3 * second / 2, "Move 2:", ""}},
     "Given up after 1 move.\n"},
    {"AClickInTheOldFormActsSoToo",
     3,
     4,
     {{0, old_click(1, 7)}, {second, old_click(10, 2)}, {2 * second, "q"}},
     {{3 * second / 2, "Move 2:", ""}},
     "Given up after 1 move.\n"},
    // An arrow's A, a release, a click between two fields: nothing.
    {"SequencesAndOtherClicksAreNoKeys",
     3,
     4,
     {{0,
       "\x1b[A\x1bOB\x1b[<0;4;5m" + sgr_click(8, 5) + sgr_click(4, 9) + "x "},
      {second, "q"}},
     {{second / 2, "Move 1:", ""}},
     "Given up after 0 moves.\n"},
};

class GameKeys : public testing::TestWithParam<game_case> {};

TEST_P(GameKeys, ShowWhatTheyDid) {
  const game_case& c = GetParam();
  game played(c.count, c.speed, {c.script.begin(), c.script.end()});
  played.run();
  ASSERT_TRUE(played.scene().done());
  EXPECT_EQ(played.scene().verdict().view(), c.verdict);
  if (c.end != 0) {
    EXPECT_EQ(played.terminal().now(), c.end);
  }
  const int rows = hanoi::rows_needed(c.count);
  for (const look& l : c.looks) {
    SCOPED_TRACE("at " + std::to_string(l.at));
    const std::vector<std::string> screen =
        screen_at(played.terminal(), l.at, rows);
    EXPECT_EQ(screen[static_cast<std::size_t>(
                  c.count + hanoi::status_row_below_pegs - 1)],
              l.status);
    EXPECT_EQ(screen[0], l.flight);
  }
}

INSTANTIATE_TEST_SUITE_P(Game, GameKeys, testing::ValuesIn(game_cases),
                         hanoi_test::row_name{});

// A lifted disk rests over its peg, and its peg shows the stack without
// it; set down on another peg, the picture is the position's.
TEST(Game, TheLiftedDiskLeavesItsStack) {
  game played(3, 4, {{0, "a"}, {second, "c"}, {2 * second, "q"}});
  played.run();
  const std::vector<std::string> lifted =
      screen_at(played.terminal(), second / 2, 10);
  const std::vector<std::string> expected_lifted = {
      "  ###",
      "   |        |        |",
      "   |        |        |",
      " #####      |        |",
      "#######     |        |",
      "=========================",
      "   A        B        C",
      "",
      "Move 1: A to ?",
      "Keys: a b c lift and set down; ? hint; q give up; + - speed 4.",
  };
  EXPECT_EQ(lifted, expected_lifted);
  const std::vector<std::string> moved =
      screen_at(played.terminal(), 3 * second / 2, 10);
  EXPECT_EQ(moved[0], "");
  EXPECT_EQ(moved[3], " #####      |        |");
  EXPECT_EQ(moved[4], "#######     |       ###");
  EXPECT_EQ(played.pegs().height(2), 1);
}

// Once the last change is drawn, nothing moves: the loop waits without a
// deadline, at the start and with a disk lifted.
TEST(Game, AnIdleGameWaitsWithoutEnd) {
  game played(3, 4, {{second, "a"}, {3 * second, "q"}});
  played.run();
  const auto& waits = played.terminal().waits();
  ASSERT_FALSE(waits.empty());
  // The first frame is drawn before the first wait.
  EXPECT_FALSE(waits.front().deadline.has_value());
  std::size_t idle = 0;
  for (const auto& wait : waits) {
    const bool lifted_and_drawn =
        wait.at > second + frame_time * 2 && wait.at < 3 * second;
    if (wait.at < second || lifted_and_drawn) {
      ++idle;
      EXPECT_FALSE(wait.deadline.has_value())
          << "a wait at " << wait.at << " until " << *wait.deadline;
    }
  }
  EXPECT_GE(idle, 2U);
}

// The keys on the count's own line come before the loop begins.
TEST(Game, KeysTakenBeforeTheLoopPlayAtItsStart) {
  game played(1, 4, {});
  played.scene().take_keys("ac");
  played.run();
  ASSERT_TRUE(played.scene().done());
  EXPECT_EQ(played.scene().verdict().view(),
            "Solved in 1 move, the fewest there are.\n");
  EXPECT_EQ(played.terminal().now(), second / 4 + 1);
}

// --- The pace ---------------------------------------------------------

// The scene alone, its clock told by hand: how long each flight takes,
// with a speed key in the middle of it.
struct pace_case {
  const char* name;
  int count;
  std::uint32_t speed;
  std::string keys;     // a lift begun, and what follows it at once
  std::int64_t before;  // the time before the key of speed
  std::string speed_keys;
  std::int64_t left;  // then the time to rest
};

const pace_case pace_cases[] = {
    // 1 disk: 14 steps a move; the lift off A is 2 of them.
    {"ALiftAtOneAMove", 1, 1, "a", 0, "", 142'857'143},
    // The longest move: lift and carry, 14 steps in all, 1/S s but for
    // the rounding up of each flight's end.
    {"TheRestOfTheLongestMove", 1, 1, "a", 142'857'143, "c", 857'142'858},
    {"TheRestOfTheLongestMoveAtTheFastest", 1, 1'000'000, "a", 143, "c", 858},
    // Half the lift at 1, the rest at 2.
    {"FasterHalfwayThroughALift", 1, 1, "a", 71'428'571, "+",
     (142'857'143 - 71'428'571 + 1) / 2},
    {"SlowerHalfwayThroughALift", 1, 2, "a", 35'714'286, "-",
     142'857'143 - 71'428'572},
    // 12 disks: 80 steps a move; the lift of the top disk is 2 of them.
    {"ALiftOfTwelveDisks", 12, 1, "a", 0, "", 25'000'000},
    {"AtTheBoundsTheSpeedKeysDoNothing", 1, 1'000'000, "a", 0, "+=", 143},
    {"AtTheSlowestMinusDoesNothing", 1, 1, "a", 0, "--", 142'857'143},
};

class GamePace : public testing::TestWithParam<pace_case> {};

TEST_P(GamePace, StepsTakeTheirTime) {
  const pace_case& c = GetParam();
  hanoi::tower pegs(c.count);
  hanoi::picture shown(pegs);
  hanoi::game_scene scene(pegs, shown, c.speed);
  scene.take_keys(c.keys);
  ASSERT_TRUE(scene.moving());
  scene.advance(c.before);
  scene.take_keys(c.speed_keys);
  ASSERT_TRUE(scene.moving());
  EXPECT_EQ(scene.time_to_rest(), c.left);
  scene.advance(c.left - 1);
  EXPECT_TRUE(scene.moving());
  scene.advance(1);
  EXPECT_FALSE(scene.moving());
}

INSTANTIATE_TEST_SUITE_P(Game, GamePace, testing::ValuesIn(pace_cases),
                         hanoi_test::row_name{});

// Time left over when a disk comes to rest counts for the flight that a
// waiting key begins then.
TEST(Game, AWaitingKeyBeginsItsFlightWhenTheDiskIsAtRest) {
  hanoi::tower pegs(1);
  hanoi::picture shown(pegs);
  hanoi::game_scene scene(pegs, shown, 1);
  scene.take_keys("ac");
  scene.advance(142'857'143 + 100);
  ASSERT_TRUE(scene.moving());
  EXPECT_EQ(scene.time_to_rest(), 857'142'858 - 100);
}

// --- The size of the terminal -------------------------------------------

// While the terminal is too small, the keys that name a peg and ? wait,
// q and the keys of speed act; once it is large enough again the waiting
// keys act in turn.
TEST(Game, TooSmallThePegKeysWait) {
  hanoi::tower pegs(3);
  hanoi::picture shown(pegs);
  hanoi::game_scene scene(pegs, shown, 4);
  hanoi::row_text buffer;
  // Too few rows: the width takes the whole keys line.
  scene.take_size({80, 24}, true);
  scene.take_keys("a?+");
  EXPECT_FALSE(scene.moving());
  EXPECT_EQ(scene.row(9, buffer), "Move 1:");
  EXPECT_EQ(scene.row(10, buffer),
            "Keys: a b c lift and set down; ? hint; q give up; + - speed 8.");
  scene.take_size({40, 24}, false);
  EXPECT_TRUE(scene.moving());
  EXPECT_EQ(scene.row(9, buffer), "Move 1: A to ?");
  EXPECT_EQ(scene.row(10, buffer), "Keys: a b c lift and set down; ? hint;");
  scene.advance(scene.time_to_rest());
  // The ? came after the lift: its hint shows once the disk is at rest.
  EXPECT_EQ(scene.row(9, buffer), "Move 1: Hint: A to C (7 moves to go)");
  scene.take_size({24, 24}, true);
  scene.take_keys("q");
  EXPECT_TRUE(scene.moving());
  scene.advance(scene.time_to_rest());
  EXPECT_TRUE(scene.done());
}

// The keys line at every width from 1 to 80: its items, each ending in
// ';' (the last in '.'), as many as fit whole.
TEST(Game, TheKeysLineIsCutAfterTheLastWholeItem) {
  const std::string first = "Keys: a b c lift and set down;";
  const std::string second_item = first + " ? hint;";
  const std::string third = second_item + " q give up;";
  for (const std::uint32_t speed : {4U, 1'000'000U}) {
    const std::string whole =
        third + " + - speed " + std::to_string(speed) + ".";
    for (int width = 1; width <= 80; ++width) {
      const auto w = static_cast<std::size_t>(width);
      const std::string expected = w >= whole.size()         ? whole
                                   : w >= third.size()       ? third
                                   : w >= second_item.size() ? second_item
                                   : w >= first.size()       ? first
                                                             : "";
      EXPECT_EQ(hanoi::game_keys_line(speed, width).view(), expected)
          << "at " << width << " columns, " << speed << " a second";
    }
  }
  EXPECT_EQ(hanoi::game_keys_line(4, 40).view(),
            "Keys: a b c lift and set down; ? hint;");
  EXPECT_EQ(hanoi::game_keys_line(4, 29).view(), "");
}

}  // namespace
