// --explain --animate with the real executable in a pseudo-terminal of a
// size the test sets, its output read by the model of a screen: the panel
// below the keys line, the path of the move the status line names, where
// the terminal has the rows for it; what is shown where it has not; and
// the panel's rows erased as the screen is left.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "child.h"
#include "table.h"
#include "terminal_screen.h"

namespace {

using hanoi_test::animated;
using hanoi_test::child;
using hanoi_test::exited_with;
using hanoi_test::screen_model;
using hanoi_test::screen_of;
using hanoi_test::start;
using namespace std::chrono_literals;

// The paths of the 7 moves of 3 disks: the headings of the towers that
// hold each move, then its line.
const std::array<std::vector<std::string>, 7> paths_of_three = {{
    {"Move 3 disks from A to C via B:", "  Move 2 disks from A to B via C:",
     "    A to C"},
    {"Move 3 disks from A to C via B:", "  Move 2 disks from A to B via C:",
     "    A to B"},
    {"Move 3 disks from A to C via B:", "  Move 2 disks from A to B via C:",
     "    C to B"},
    {"Move 3 disks from A to C via B:", "  A to C"},
    {"Move 3 disks from A to C via B:", "  Move 2 disks from B to C via A:",
     "    B to A"},
    {"Move 3 disks from A to C via B:", "  Move 2 disks from B to C via A:",
     "    B to C"},
    {"Move 3 disks from A to C via B:", "  Move 2 disks from B to C via A:",
     "    A to C"},
}};

// For 3 disks: the status line's row, and the panel's rows below the
// empty one under the keys line.
constexpr int status_row = 3 + 6;
constexpr int first_panel_row = 3 + 9;
constexpr int last_panel_row = 3 + 8 + 3;

// The move a status line names ("Move K of 7: ..."), 0 for none.
std::size_t move_named(const std::string& status) {
  return status.starts_with("Move ") ? std::stoul(status.substr(5)) : 0;
}

// What leaves the screen of `count` disks, as `screen` stands before it:
// each row below the keys line that shows something erased, then the
// cursor on the row below the keys line, shown, and the alternate screen
// left.
std::string leaving(const screen_model& screen, int count, int last_row) {
  std::string leave;
  for (int row = count + 8; row <= last_row; ++row) {
    if (!screen.row(row).empty()) {
      leave += "\x1b[" + std::to_string(row) + ";1H\x1b[K";
    }
  }
  return leave + "\x1b[" + std::to_string(count + 8) +
         ";1H\x1b[?25h\x1b[?1049l";
}

struct size_case {
  const char* name;
  int count;
  unsigned short columns;
  unsigned short rows;
  // Rows as the first frame shows them, and the last row drawn at all.
  std::vector<std::pair<int, std::string>> shown;
  int last_row;
  // What the frame after the first (the pause) writes.
  std::string paused = "(paused)\x1b[K";
};

const std::string panel_needs_14 = "The recursion needs 14 rows.";

const size_case size_cases[] = {
    {"ThreeDisksAt24x80",
     3,
     80,
     24,
     {{11, ""},
      {12, "Move 3 disks from A to C via B:"},
      {13, "  Move 2 disks from A to B via C:"},
      {14, "    A to C"}},
     14},
    {"ThreeDisksAt14Rows",
     3,
     80,
     14,
     {{11, ""},
      {12, "Move 3 disks from A to C via B:"},
      {13, "  Move 2 disks from A to B via C:"},
      {14, "    A to C"}},
     14},
    {"ThreeDisksAt13Rows", 3, 80, 13, {{11, ""}, {12, panel_needs_14}}, 12},
    {"ThreeDisksAt11Rows",
     3,
     80,
     11,
     {{10,
       "Speed: 1 move a second. + faster, - slower, space pauses, q stops."}},
     10},
    {"ThreeDisksAt9Rows",
     3,
     80,
     9,
     {{1, "The terminal is too small: the pegs need 25 columns and 10 rows."},
      {2, ""}},
     1,
     "rows.\x1b[K"},
    {"ThreeDisksAt26Columns",
     3,
     26,
     24,
     {{12, "Move 3 disks from A to C v"},
      {13, "  Move 2 disks from A to B"},
      {14, "    A to C"}},
     14,
     "(pause\x1b[K"},
    // Cut rows end without a blank.
    {"ThreeDisksAt25Columns",
     3,
     25,
     24,
     {{12, "Move 3 disks from A to C"},
      {13, "  Move 2 disks from A to"},
      {14, "    A to C"}},
     14,
     "(paus\x1b[K"},
    {"OneDiskAt11Rows",
     1,
     80,
     11,
     {{9, ""}, {10, "Move 1 disk from A to C via B:"}, {11, "  A to C"}},
     11},
    {"OneDiskAt10Rows",
     1,
     80,
     10,
     {{9, ""}, {10, "The recursion needs 11 rows."}},
     10},
    {"EightDisksAt24x80",
     8,
     80,
     24,
     {{16, ""},
      {17, "Move 8 disks from A to C via B:"},
      {18, "  Move 7 disks from A to B via C:"},
      {23, "            Move 2 disks from A to C via B:"},
      {24, "              A to B"}},
     24},
    {"TwelveDisksAt24x80",
     12,
     80,
     24,
     {{20, ""}, {21, "The recursion needs 32 rows."}},
     21},
    {"TwelveDisksAt32x80",
     12,
     80,
     32,
     {{20, ""},
      {21, "Move 12 disks from A to C via B:"},
      {22, "  Move 11 disks from A to B via C:"},
      {31, "                    Move 2 disks from A to C via B:"},
      {32, "                      A to B"}},
     32},
};

class ExplainSizes : public testing::TestWithParam<size_case> {};

// The first frame, paused at once, and then q: the panel for move 1 where
// the terminal has its rows, the line that says what it needs where it
// has only those of the pegs and one more below the empty row; nothing
// below the keys line on a terminal with fewer. Leaving, each row below
// the keys line that shows something is erased before the alternate
// screen is left, the cursor on the row below the keys line.
TEST_P(ExplainSizes, ShowThePanelWhereItFits) {
  const size_case& c = GetParam();
  child hanoi(
      animated({"--explain", "--animate", "--speed=1"}, c.columns, c.rows));
  std::size_t seen = start(hanoi, c.count);
  hanoi.send(" ");
  seen = hanoi.read_until(c.paused, seen);
  const screen_model screen = screen_of(hanoi);
  EXPECT_TRUE(screen.faults().empty()) << screen.faults().front();
  for (const auto& [row, text] : c.shown) {
    EXPECT_EQ(screen.row(row), text) << "row " << row;
  }
  for (const auto& row : screen.drawn()) {
    ASSERT_LE(row.row, c.last_row) << row.text;
  }
  hanoi.send("q");
  seen = hanoi.read_until("Stopped after 0 of ", seen);
  hanoi.read_until(".\r\n", seen);
  EXPECT_NE(hanoi.out().find(leaving(screen, c.count, c.last_row)),
            std::string::npos);
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

INSTANTIATE_TEST_SUITE_P(ExplainTerminal, ExplainSizes,
                         testing::ValuesIn(size_cases), hanoi_test::row_name{});

// The rows of the screen at the end of each frame, from `drawn` (the rows
// as they were written, in order): a frame writes its rows from the top
// down, so a row at or above the one before begins the next frame.
std::vector<std::map<int, std::string>> frames_of(
    const std::vector<screen_model::drawn_row>& drawn) {
  std::vector<std::map<int, std::string>> frames;
  std::map<int, std::string> rows;
  int last = 0;
  for (const auto& row : drawn) {
    if (row.row <= last) {
      frames.push_back(rows);
    }
    rows[row.row] = row.text;
    last = row.row;
  }
  frames.push_back(rows);
  return frames;
}

struct speed_case {
  const char* name;
  const char* speed;
  bool every_move;  // slow enough that each move has frames of its own
};

const speed_case speed_cases[] = {
    {"Fast", "--speed=30", false},
    {"Slow", "--speed=4", true},
};

class ExplainFrames : public testing::TestWithParam<speed_case> {};

// Every frame's panel is the path of the move its status line names: the
// rows a shorter path leaves are erased. After the last move, the panel's
// rows are erased as the screen is left.
TEST_P(ExplainFrames, ThePanelFollowsTheStatusLine) {
  const speed_case& c = GetParam();
  child hanoi(animated({"--explain", "--animate", c.speed}));
  const std::size_t seen = start(hanoi, 3);
  hanoi.read_until("Moved 3 disks to C in 7 moves.\r\n", seen);
  // The frames, up to the leaving: move 7's path fills the panel, and its
  // rows are erased first.
  const std::size_t leave = hanoi.out().find(
      "\x1b[12;1H\x1b[K\x1b[13;1H\x1b[K\x1b[14;1H\x1b[K\x1b[11;1H\x1b[?25h\x1b["
      "?"
      "1049l");
  ASSERT_NE(leave, std::string::npos);
  screen_model screen;
  screen.feed(hanoi.out().substr(0, leave));
  EXPECT_TRUE(screen.faults().empty()) << screen.faults().front();
  std::vector<bool> named(8, false);
  for (const auto& rows : frames_of(screen.drawn())) {
    const std::size_t move = move_named(rows.at(status_row));
    ASSERT_GE(move, 1U) << rows.at(status_row);
    ASSERT_LE(move, 7U) << rows.at(status_row);
    named[move] = true;
    const std::vector<std::string>& path = paths_of_three[move - 1];
    EXPECT_EQ(rows.at(first_panel_row - 1), "");
    for (int row = first_panel_row; row <= last_panel_row; ++row) {
      const auto line = static_cast<std::size_t>(row - first_panel_row);
      ASSERT_EQ(rows.at(row), line < path.size() ? path[line] : "")
          << "row " << row << " at move " << move;
    }
  }
  EXPECT_TRUE(named[1] && named[7]);
  if (c.every_move) {
    EXPECT_EQ(std::count(named.begin() + 1, named.end(), true), 7);
  }
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

INSTANTIATE_TEST_SUITE_P(ExplainTerminal, ExplainFrames,
                         testing::ValuesIn(speed_cases),
                         hanoi_test::row_name{});

// Paused, the panel shows the path of the move the status line names, and
// nothing is written while the pause lasts.
TEST(ExplainTerminal, PausedThePanelStays) {
  child hanoi(animated({"--explain", "--animate", "--speed=4"}));
  std::size_t seen = start(hanoi, 3);
  seen = hanoi.read_until("Move 3 of 7", seen);
  hanoi.send(" ");
  seen = hanoi.read_until("(paused)\x1b[K", seen);
  hanoi.read_for(300ms);
  const screen_model screen = screen_of(hanoi);
  EXPECT_EQ(hanoi.out().size(), seen);
  const std::size_t move = move_named(screen.row(status_row));
  ASSERT_GE(move, 3U);
  ASSERT_LE(move, 7U);
  const std::vector<std::string>& path = paths_of_three[move - 1];
  for (int row = first_panel_row; row <= last_panel_row; ++row) {
    const auto line = static_cast<std::size_t>(row - first_panel_row);
    EXPECT_EQ(screen.row(row), line < path.size() ? path[line] : "")
        << "row " << row << " at move " << move;
  }
  hanoi.send("q");
  hanoi.read_until(" of 7 moves.\r\n", seen);
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

// A resize is judged as the start is: from 13 rows to 14 the next frame,
// drawn whole, shows the panel; back to 13 it shows what the panel needs.
TEST(ExplainTerminal, AResizeShowsOrRemovesThePanel) {
  child hanoi(animated({"--explain", "--animate", "--speed=1"}, 80, 13));
  std::size_t seen = start(hanoi, 3);
  hanoi.send(" ");
  seen = hanoi.read_until("(paused)\x1b[K", seen);
  EXPECT_EQ(screen_of(hanoi).row(12), panel_needs_14);
  hanoi.resize(80, 14);
  seen = hanoi.read_until("\x1b[14;1H    A to C\x1b[K", seen);
  screen_model screen = screen_of(hanoi);
  EXPECT_EQ(screen.row(11), "");
  for (int row = first_panel_row; row <= last_panel_row; ++row) {
    EXPECT_EQ(screen.row(row),
              paths_of_three[0][static_cast<std::size_t>(row - 12)]);
  }
  hanoi.resize(80, 13);
  seen = hanoi.read_until(panel_needs_14 + "\x1b[K", seen);
  screen = screen_of(hanoi);
  EXPECT_EQ(screen.row(12), panel_needs_14);
  EXPECT_EQ(screen.row(13), "");
  EXPECT_EQ(screen.row(14), "");
  hanoi.send("q");
  hanoi.read_until(" of 7 moves.\r\n", seen);
  EXPECT_NE(hanoi.out().find(leaving(screen, 3, 13)), std::string::npos);
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

}  // namespace
