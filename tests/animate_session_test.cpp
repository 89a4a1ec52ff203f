// --animate with the real executable in a pseudo-terminal, as a user's
// session goes: the first frame and the end of a turn, the screen left
// once, answers from a pipe, the terminal's modes while it runs and after a
// stop from outside, signals at the next question and signals ignored from
// the start, the sizes at the edge of too small, and --draw beside it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child.h"
#include "dialogue_text.h"
#include "table.h"
#include "terminal_screen.h"

namespace {

using hanoi_test::animated;
using hanoi_test::child;
using hanoi_test::child_options;
using hanoi_test::exited_with;
using hanoi_test::killed_by;
using hanoi_test::outcome;
using hanoi_test::screen_model;
using hanoi_test::screen_of;
using hanoi_test::start;
using namespace std::chrono_literals;

const std::string keys_text = " + faster, - slower, space pauses, q stops.";

// The sequences that leave the screen, after the keys line of 3 disks: the
// cursor on row 11, shown, and the ordinary screen back.
const std::string leave_after_three = "\x1b[11;1H\x1b[?25h\x1b[?1049l";
const std::string leave = "\x1b[?1049l";

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++found;
  }
  return found;
}

// A run as animated() makes it, that fails sooner where it waits for what
// never comes.
child_options animated_briefly(std::vector<std::string> arguments,
                               unsigned short columns = 80,
                               unsigned short rows = 24) {
  child_options options = animated(std::move(arguments), columns, rows);
  options.time_limit = 10s;
  return options;
}

// Gives 0 at the next question, and checks that the program then ends as
// it should.
outcome end_dialogue(child& hanoi, std::size_t seen) {
  hanoi.read_until(hanoi_test::prompt, seen);
  hanoi.send("0\n");
  outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 0)) << result.wait_status;
  EXPECT_EQ(result.err, "");
  return result;
}

termios modes_of(const std::string& bytes) {
  termios modes{};
  EXPECT_EQ(bytes.size(), sizeof modes);
  std::memcpy(&modes, bytes.data(), std::min(bytes.size(), sizeof modes));
  return modes;
}

TEST(AnimateSession, TheFirstFrameIsThePictureRowForRow) {
  child hanoi(animated({"--animate", "--speed=1"}));
  std::size_t seen = start(hanoi, 3);
  const std::string keys_line = "Speed: 1 move a second." + keys_text;
  seen = hanoi.read_until(keys_line, seen);
  const screen_model screen = screen_of(hanoi);
  EXPECT_TRUE(screen.faults().empty()) << screen.faults().front();
  const std::vector<std::string> rows = {
      "",
      "   |        |        |",
      "  ###       |        |",
      " #####      |        |",
      "#######     |        |",
      "=========================",
      "   A        B        C",
      "",
      "Move 1 of 7: A to C",
      keys_line,
  };
  ASSERT_GE(screen.drawn().size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(screen.drawn()[i].row, static_cast<int>(i) + 1);
    EXPECT_EQ(screen.drawn()[i].text, rows[i]) << "row " << i + 1;
  }
  hanoi.send("q");
  end_dialogue(hanoi, hanoi.read_until(" of 7 moves.\r\n", seen));
}

// At the default speed the last move of 3 disks is made at 3.5 s, on a
// frame's deadline: the turn ends there, with no frame of an eighth move.
TEST(AnimateSession, NoFrameFollowsTheLastMove) {
  child hanoi(animated({"--animate"}));
  const std::size_t seen = start(hanoi, 3);
  const std::size_t end =
      hanoi.read_until("Moved 3 disks to C in 7 moves.\r\n", seen);
  EXPECT_NE(hanoi.out().find("Move 7 of 7: A to C"), std::string::npos);
  EXPECT_EQ(hanoi.out().find("Move 8"), std::string::npos);
  end_dialogue(hanoi, end);
}

// However a turn ends, the screen is left once, from the row below the
// keys line.
struct leave_case {
  const char* name;
  std::string speed;
  std::string typed;  // after the first frame
  int signal_number;  // sent after the first frame, where not 0
};

const leave_case leave_cases[] = {
    {"AfterTheLastMove", "--speed=1000000", "", 0},
    {"AfterQ", "--speed=1", "q", 0},
    {"ByASignal", "--speed=1", "", SIGTERM},
};

class LeavingTheScreen : public testing::TestWithParam<leave_case> {};

TEST_P(LeavingTheScreen, HappensOnceBelowTheKeysLine) {
  const leave_case& c = GetParam();
  child hanoi(animated({"--animate", c.speed}));
  const std::size_t seen = start(hanoi, 3);
  hanoi.send(c.typed);
  if (c.signal_number != 0) {
    ::kill(hanoi.pid(), c.signal_number);
  } else {
    hanoi.read_until(" 7 moves.\r\n", seen);
    hanoi.send("0\n");
  }
  const outcome result = hanoi.finish();
  EXPECT_EQ(occurrences(result.out, leave), 1U) << result.out;
  EXPECT_EQ(result.out.find(leave_after_three) + leave_after_three.size(),
            result.out.find(leave) + leave.size())
      << result.out;
  EXPECT_TRUE(c.signal_number == 0 ? exited_with(result, 0)
                                   : killed_by(result, c.signal_number))
      << result.wait_status;
}

INSTANTIATE_TEST_SUITE_P(AnimateSession, LeavingTheScreen,
                         testing::ValuesIn(leave_cases),
                         hanoi_test::row_name{});

// printf '3\n0\n' | hanoi --animate on a terminal: the answers come from
// the pipe, and no keys are read from it.
TEST(AnimateSession, AnswersFromAPipeAnimateWithoutKeys) {
  child_options options = animated_briefly({"--animate", "--speed=30"});
  options.input_is_terminal = false;
  child hanoi(options);
  hanoi.send("3\n0\n");
  hanoi.close_input();
  const outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 0)) << result.wait_status;
  EXPECT_EQ(result.err, "");
  screen_model screen;
  screen.feed(result.out);
  EXPECT_EQ(screen.entered(), 1);
  EXPECT_EQ(screen.row(3 + 7), "Speed: 30 moves a second.");
  EXPECT_NE(result.out.find("Moved 3 disks to C in 7 moves.\r\n"),
            std::string::npos)
      << result.out;
}

// While it runs, keys come one by one and are not shown; Ctrl-C and Ctrl-Z
// stay signals.
TEST(AnimateSession, TheKeysComeAtOnceAndAreNotShown) {
  child hanoi(animated({"--animate", "--speed=1"}));
  std::size_t seen = start(hanoi, 3);
  const termios modes = modes_of(hanoi.terminal_modes());
  EXPECT_EQ(modes.c_lflag & ICANON, 0U);
  EXPECT_EQ(modes.c_lflag & ECHO, 0U);
  EXPECT_NE(modes.c_lflag & ISIG, 0U);
  const std::size_t typed = hanoi.out().size();
  hanoi.send("x ");
  seen = hanoi.read_until("(paused)", seen);
  EXPECT_EQ(hanoi.out().find('x', typed), std::string::npos)
      << hanoi.out().substr(typed);
  hanoi.send("q");
  end_dialogue(hanoi, hanoi.read_until(" of 7 moves.\r\n", seen));
}

// Once a turn is over the signals are the program's own again: Ctrl-C at
// the next question ends it.
TEST(AnimateSession, CtrlCAtTheNextQuestionEndsTheProgram) {
  child hanoi(animated_briefly({"--animate", "--speed=1000000"}));
  std::size_t seen = start(hanoi, 1);
  seen = hanoi.read_until("Moved 1 disk to C in 1 move.\r\n", seen);
  hanoi.read_until(hanoi_test::prompt, seen);
  hanoi.send("\x03");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(killed_by(result, SIGINT)) << result.wait_status;
}

// Started with SIGINT, SIGTSTP and SIGHUP ignored (trap "" INT TSTP HUP,
// or nohup), the program ignores them all along: while it animates and
// after.
TEST(AnimateSession, SignalsIgnoredAtTheStartStayIgnored) {
  child_options options = animated_briefly({"--animate", "--speed=1"});
  options.ignored_signals = {SIGINT, SIGTSTP, SIGHUP};
  child hanoi(options);
  std::size_t seen = start(hanoi, 3);
  hanoi.send("\x03\x1a");
  ::kill(hanoi.pid(), SIGHUP);
  // The space comes after them: once it is taken, so were they.
  hanoi.send(" ");
  seen = hanoi.read_until("(paused)", seen);
  hanoi.send("q");
  seen = hanoi.read_until(" of 7 moves.\r\n", seen);
  hanoi.read_until(hanoi_test::prompt, seen);
  hanoi.send("\x03\x1a");
  ::kill(hanoi.pid(), SIGHUP);
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 0)) << result.wait_status;
  screen_model screen;
  screen.feed(result.out);
  EXPECT_EQ(screen.entered(), 1);
  EXPECT_EQ(occurrences(result.out, leave), 1U);
}

// SIGSTOP and SIGCONT from outside, with no shell to put the modes back in
// between: the program takes the terminal again, and at the end puts back
// the modes it found at the start, not its own. It never enters the
// alternate screen while on it: a terminal saves the cursor at each
// entering, and one saved there would put the cursor back, on leaving,
// where the last frame left it.
TEST(AnimateSession, AStopAndAContinueFromOutsideKeepTheModes) {
  child hanoi(animated_briefly({"--animate", "--speed=1"}));
  const std::string modes = hanoi.terminal_modes();
  std::size_t seen = start(hanoi, 3);
  ::kill(hanoi.pid(), SIGSTOP);
  int status = 0;
  ASSERT_EQ(::waitpid(hanoi.pid(), &status, WUNTRACED), hanoi.pid());
  EXPECT_TRUE(WIFSTOPPED(status)) << status;
  ::kill(hanoi.pid(), SIGCONT);
  // Drawn again whole, on the alternate screen entered again.
  seen = hanoi.read_until("\x1b[?1049h", seen);
  const termios taken = modes_of(hanoi.terminal_modes());
  EXPECT_EQ(taken.c_lflag & (ICANON | ECHO), 0U);
  hanoi.send("++++++++++");
  seen = hanoi.read_until("Moved 3 disks to C in 7 moves.\r\n", seen);
  EXPECT_EQ(hanoi.terminal_modes(), modes);
  const outcome result = end_dialogue(hanoi, seen);
  bool entered = false;
  for (std::size_t at = result.out.find("\x1b[?1049"); at != std::string::npos;
       at = result.out.find("\x1b[?1049", at + 1)) {
    const bool enters = result.out.compare(at, 8, "\x1b[?1049h") == 0;
    EXPECT_NE(enters, entered) << "at byte " << at;
    entered = enters;
  }
  EXPECT_FALSE(entered);
}

struct size_case {
  const char* name;
  int count;
  unsigned short columns;
  unsigned short rows;
  bool runs;
};

// The pegs need 6 n + 7 columns and n + 7 rows; a terminal that says
// 0 x 0 cannot tell its size, and is taken as 80 x 24.
const size_case size_cases[] = {
    {"ZeroByZeroIsEightyByTwentyFour", 12, 0, 0, true},
    {"TwelveExactly", 12, 79, 19, true},
    {"TwelveOneColumnShort", 12, 78, 19, false},
    {"TwelveOneRowShort", 12, 79, 18, false},
    {"ThreeExactly", 3, 25, 10, true},
    {"ThreeOneColumnShort", 3, 24, 10, false},
    {"ThreeOneRowShort", 3, 25, 9, false},
    {"OneExactly", 1, 13, 8, true},
    {"NoColumns", 3, 0, 24, false},
    {"NoRows", 3, 80, 0, false},
};

class TerminalSizes : public testing::TestWithParam<size_case> {};

TEST_P(TerminalSizes, RunOrWait) {
  const size_case& c = GetParam();
  child hanoi(
      animated_briefly({"--animate", "--speed=1000000"}, c.columns, c.rows));
  std::size_t seen = start(hanoi, c.count);
  const std::string moves =
      std::to_string((std::uint64_t{1} << c.count) - 1) + " moves.\r\n";
  if (c.runs) {
    const std::string disks = c.count == 1 ? " disk" : " disks";
    seen = hanoi.read_until(
        "Moved " + std::to_string(c.count) + disks + " to C in " +
            (c.count == 1 ? std::string("1 move.\r\n") : moves),
        seen);
    // The labels row drawn whole.
    const screen_model screen = screen_of(hanoi);
    bool labels = false;
    for (const auto& row : screen.drawn()) {
      labels = labels || (row.row == c.count + 4 && row.text.ends_with('C'));
    }
    EXPECT_TRUE(labels);
  } else {
    // Too small: nothing moves until q.
    hanoi.send("q");
    seen = hanoi.read_until("Stopped after 0 of " + moves, seen);
    EXPECT_EQ(hanoi.out().find("Move 1 of"), std::string::npos);
  }
  end_dialogue(hanoi, seen);
}

INSTANTIATE_TEST_SUITE_P(AnimateSession, TerminalSizes,
                         testing::ValuesIn(size_cases), hanoi_test::row_name{});

struct beside_case {
  const char* name;
  std::vector<std::string> arguments;
};

const beside_case beside_cases[] = {
    {"AnimateThenDraw", {"--animate", "--draw"}},
    {"DrawThenAnimate", {"--draw", "--animate"}},
};

class DrawBeside : public testing::TestWithParam<beside_case> {};

// --draw changes nothing: on a terminal the disks move.
TEST_P(DrawBeside, Animates) {
  child hanoi(animated_briefly(GetParam().arguments));
  const std::size_t seen = start(hanoi, 1);
  end_dialogue(hanoi,
               hanoi.read_until("Moved 1 disk to C in 1 move.\r\n", seen));
}

INSTANTIATE_TEST_SUITE_P(AnimateSession, DrawBeside,
                         testing::ValuesIn(beside_cases),
                         hanoi_test::row_name{});

}  // namespace
