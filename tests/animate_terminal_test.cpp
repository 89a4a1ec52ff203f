// --animate with the real executable: on a pipe, and in a pseudo-terminal
// of a size the test sets, its output read by a small model of a screen
// that knows only the sequences the animation may use; keys typed, the
// terminal resized, and signals sent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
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
using hanoi_test::exited_with;
using hanoi_test::killed_by;
using hanoi_test::outcome;
using hanoi_test::output_to;
using hanoi_test::run_hanoi;
using hanoi_test::screen_model;
using hanoi_test::screen_of;
using hanoi_test::start;
using namespace std::chrono_literals;

std::string moves_of(std::uint64_t moves) {
  return std::to_string(moves) + (moves == 1 ? " move" : " moves");
}

// What --draw writes for `count` disks and then the end.
std::string drawn(int count) {
  return run_hanoi(std::to_string(count) + "\n0\n", {.arguments = {"--draw"}})
      .out;
}

// --draw's last picture of `count` disks: all of them on C.
std::string last_picture(int count) {
  const std::string all = drawn(count);
  const std::size_t end = all.rfind(hanoi_test::banner);
  const std::size_t start = all.rfind(" to ", end);
  return all.substr(all.find('\n', start) + 1, end - all.find('\n', start) - 1);
}

// --- Not a terminal -----------------------------------------------------

TEST(AnimateElsewhere, OnAPipeWritesWhatDrawWrites) {
  for (int count = 1; count <= 13; ++count) {
    const std::string answers = std::to_string(count) + "\n0\n";
    const outcome result = run_hanoi(
        answers, {.arguments = {"--animate", "--speed=1"}, .time_limit = 20s});
    EXPECT_EQ(result.out, drawn(count)) << count << " disks";
    EXPECT_TRUE(exited_with(result, 0));
  }
}

// Without TERM, or with TERM=dumb, a terminal gets --draw's bytes too
// (their line ends as the terminal sends them: CR LF), with no waiting.
// `text` with its line ends as a terminal sends them: CR LF.
std::string as_sent(std::string text) {
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;
       at += 2) {
    text.replace(at, 1, "\r\n");
  }
  return text;
}

TEST(AnimateElsewhere, ATerminalWithoutItsTypeGetsWhatDrawWrites) {
  const std::string expected = as_sent(drawn(2));
  for (const std::string term : {"TERM", "TERM=dumb"}) {
    child hanoi({.output = output_to::terminal,
                 .arguments = {"--animate"},
                 .environment = {term},
                 .time_limit = 10s});
    hanoi.read_until(hanoi_test::prompt);
    hanoi.send("2\n");
    hanoi.read_until(as_sent(hanoi_test::banner), 10);
    hanoi.send("0\n");
    const outcome result = hanoi.finish();
    // The terminal echoes the answers after the questions.
    std::string out = result.out;
    for (const std::string typed : {"2\r\n", "0\r\n"}) {
      out.erase(out.find(typed, out.find(hanoi_test::prompt)), typed.size());
    }
    EXPECT_EQ(out, expected) << term;
    EXPECT_TRUE(exited_with(result, 0));
  }
}

// --- In a terminal --------------------------------------------------------

TEST(AnimateTerminal, EveryCountUpToTwelveEndsWithTheLastPicture) {
  for (int count = 1; count <= 12; ++count) {
    SCOPED_TRACE(std::to_string(count) + " disks");
    child hanoi(animated({"--animate", "--speed=1000000"}));
    std::size_t seen = start(hanoi, count);
    const std::string closing =
        "Moved " + std::to_string(count) + (count == 1 ? " disk" : " disks") +
        " to C in " + moves_of((std::uint64_t{1} << count) - 1) + ".\r\n";
    hanoi.read_until(closing + "\r\n\r\n", seen);
    hanoi.send("0\n");
    const outcome result = hanoi.finish();
    EXPECT_TRUE(exited_with(result, 0));
    screen_model screen;
    screen.feed(result.out);
    EXPECT_TRUE(screen.faults().empty()) << screen.faults().front();
    EXPECT_FALSE(screen.alternate());
    EXPECT_TRUE(screen.cursor_shown());
    std::string end = last_picture(count) + closing;
    end.erase(end.size() - 2, 1);  // the model's line ends are LF
    EXPECT_NE(screen.ordinary().find(hanoi_test::header + end),
              std::string::npos)
        << screen.ordinary();
  }
}

TEST(AnimateTerminal, TheStatusLineFollowsTheSolversMoves) {
  child hanoi(animated({"--animate", "--speed=30"}));
  std::size_t seen = start(hanoi, 3);
  hanoi.read_until("Moved 3 disks to C in 7 moves.\r\n", seen);
  const screen_model screen = screen_of(hanoi);
  const std::vector<std::string> moves = {
      "A to C", "A to B", "C to B", "A to C", "B to A", "B to C", "A to C"};
  std::size_t last = 0;
  for (const auto& row : screen.drawn()) {
    if (row.row != 3 + 6) {
      continue;
    }
    const std::size_t number = std::stoul(row.text.substr(5));
    ASSERT_GE(number, last) << row.text;
    ASSERT_EQ(row.text,
              "Move " + std::to_string(number) + " of 7: " + moves[number - 1]);
    last = number;
  }
  EXPECT_EQ(last, 7U);
  EXPECT_EQ(screen.row(3 + 7),
            "Speed: 30 moves a second. + faster, - slower, space pauses, q "
            "stops.");
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

TEST(AnimateTerminal, TheKeysDoWhatTheySay) {
  child hanoi(animated({"--animate", "--speed=007"}));
  std::size_t seen = start(hanoi, 3);
  seen = hanoi.read_until("Speed: 7 moves a second.", seen);
  hanoi.send(" ");
  seen = hanoi.read_until("(paused)", seen);
  // Paused, nothing moves.
  hanoi.read_for(300ms);
  EXPECT_EQ(hanoi.out().find('#', seen), std::string::npos);
  hanoi.send(" +");
  seen = hanoi.read_until("Speed: 14 moves a second.", seen);
  hanoi.send("q");
  hanoi.read_until(" of 7 moves.\r\n", seen);
  const screen_model screen = screen_of(hanoi);
  EXPECT_FALSE(screen.alternate());
  EXPECT_NE(screen.ordinary().find("Stopped after "), std::string::npos);
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

TEST(AnimateTerminal, ATerminalTooSmallSaysSoAndWaits) {
  child hanoi(animated({"--animate", "--speed=4"}, 24, 24));
  std::size_t seen = start(hanoi, 3);
  // The line, cut at the width, and nothing moving.
  hanoi.read_for(300ms);
  screen_model screen = screen_of(hanoi);
  EXPECT_EQ(screen.row(1), "The terminal is too smal");
  EXPECT_EQ(hanoi.out().find("Move 1"), std::string::npos);
  hanoi.resize(80, 24);
  seen = hanoi.read_until("Move 1 of 7: A to C", seen);
  hanoi.send("++++++++++");
  hanoi.read_until("Moved 3 disks to C in 7 moves.\r\n", seen);
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

// The rest of the count's line stays for the next question: "1 1" is two
// turns of one disk each.
TEST(AnimateTerminal, TheRestOfTheCountsLineIsTheNextAnswer) {
  child hanoi(animated({"--animate", "--speed=1000000"}));
  hanoi.read_until(hanoi_test::prompt);
  hanoi.send("1 1\n");
  const std::string closing = "Moved 1 disk to C in 1 move.\r\n";
  std::size_t seen = hanoi.read_until(closing);
  seen = hanoi.read_until(closing, seen);
  hanoi.read_until(hanoi_test::prompt, seen);
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

// A terminal that goes away without a SIGHUP (it is not the controlling
// one), while paused, so that no frame is written: the key read fails, and
// the program ends with the failure rather than waiting on it again.
TEST(AnimateTerminal, ATerminalThatGoesAwayIsAFailedRead) {
  child hanoi({.output = output_to::terminal,
               .arguments = {"--animate", "--speed=1"},
               .environment = {"TERM=xterm"},
               .time_limit = 10s});
  const std::size_t seen = start(hanoi, 3);
  hanoi.send(" ");
  hanoi.read_until("(paused)", seen);
  hanoi.hang_up();
  const outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 1)) << result.wait_status;
  // Linux reads the end of the input there; other systems may say EIO.
  EXPECT_TRUE(result.err.starts_with("hanoi: cannot read standard input: "))
      << result.err;
#if defined(__linux__)
  EXPECT_EQ(result.err,
            "hanoi: cannot read standard input: the terminal has gone\n");
#endif
}

// Ctrl-Z where the stop cannot happen (the test's terminal is in a session
// of its own, whose group is orphaned): the terminal is put back, taken
// again, and the screen drawn whole.
TEST(AnimateTerminal, ASuspendThatCannotStopGoesOn) {
  child hanoi(animated({"--animate", "--speed=4"}));
  const std::string modes = hanoi.terminal_modes();
  std::size_t seen = start(hanoi, 3);
  hanoi.send("\x1a");
  seen = hanoi.read_until("\x1b[?1049l", seen);
  seen = hanoi.read_until("\x1b[?1049h", seen);
  hanoi.send("++++++++++");
  hanoi.read_until("Moved 3 disks to C in 7 moves.\r\n", seen);
  EXPECT_EQ(hanoi.terminal_modes(), modes);
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

struct signal_case {
  const char* name;
  int signal_number;
  std::string typed;  // what sends it, where a key does; else kill(2)
};

const signal_case signal_cases[] = {
    {"CtrlC", SIGINT, "\x03"},          {"Interrupt", SIGINT, ""},
    {"Terminate", SIGTERM, ""},         {"HangUp", SIGHUP, ""},
    {"CtrlBackslash", SIGQUIT, "\x1c"},
};

class AnimationSignals : public testing::TestWithParam<signal_case> {};

TEST_P(AnimationSignals, PutTheTerminalBackAndEndTheProgramByTheSignal) {
  const signal_case& c = GetParam();
  child hanoi(animated({"--animate", "--speed=1"}));
  const std::string modes = hanoi.terminal_modes();
  std::size_t seen = start(hanoi, 3);
  EXPECT_NE(hanoi.terminal_modes(), modes);
  if (c.typed.empty()) {
    ::kill(hanoi.pid(), c.signal_number);
  } else {
    hanoi.send(c.typed);
  }
  hanoi.read_until("\x1b[?1049l", seen);
  EXPECT_EQ(hanoi.terminal_modes(), modes);
  const outcome result = hanoi.finish();
  EXPECT_TRUE(killed_by(result, c.signal_number)) << result.wait_status;
  screen_model screen;
  screen.feed(result.out);
  EXPECT_FALSE(screen.alternate());
  EXPECT_TRUE(screen.cursor_shown());
  // Nothing after the terminal is put back.
  EXPECT_TRUE(result.out.ends_with("\x1b[?1049l")) << result.out;
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Animate, AnimationSignals,
                         testing::ValuesIn(signal_cases),
                         hanoi_test::row_name{});

}  // namespace
