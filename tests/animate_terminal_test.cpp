// --animate with the real executable: on a pipe, and in a pseudo-terminal
// of a size the test sets, its output read by a small model of a screen
// that knows only the sequences the animation may use; keys typed, the
// terminal resized, and signals sent.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child.h"
#include "dialogue_text.h"
#include "system_calls.h"
#include "table.h"
#include "terminal_screen.h"

namespace {

using hanoi_test::animated;
using hanoi_test::as_sent;
using hanoi_test::child;
using hanoi_test::drawn;
using hanoi_test::exited_with;
using hanoi_test::killed_by;
using hanoi_test::outcome;
using hanoi_test::output_to;
using hanoi_test::run_hanoi;
using hanoi_test::screen_model;
using hanoi_test::screen_of;
using hanoi_test::start;
using hanoi_test::wait_until_writing;
using namespace std::chrono_literals;

std::string moves_of(std::uint64_t moves) {
  return std::to_string(moves) + (moves == 1 ? " move" : " moves");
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

// Without TERM, with TERM empty or TERM=dumb, a terminal gets --draw's
// bytes too (their line ends as the terminal sends them: CR LF), with no
// waiting.
TEST(AnimateElsewhere, ATerminalWithoutItsTypeGetsWhatDrawWrites) {
  const std::string expected = as_sent(drawn(2));
  for (const std::string term : {"TERM", "TERM=", "TERM=dumb"}) {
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

// Keys whose sequences end in q (Shift with a function key, F2 as the
// keypad sends it) are read whole: the solution goes on to its end.
TEST(AnimateTerminal, ASequenceEndedByQDoesNotStop) {
  child hanoi(animated({"--animate", "--speed=7"}));
  const std::size_t seen = start(hanoi, 3);
  hanoi.send("\x1b[1;2q\x1bOQ");
  // The end of "Moved 3 disks to C in 7 moves." or "Stopped after 0 of 7
  // moves.".
  hanoi.read_until(" 7 moves.\r\n", seen);
  const screen_model screen = screen_of(hanoi);
  EXPECT_NE(screen.ordinary().find("Moved 3 disks to C in 7 moves."),
            std::string::npos)
      << screen.ordinary();
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

// At 25 columns the keys line at 2 moves a second is cut just after
// "second.", and the status line of 1 disk at 13 columns just after its
// colon: each row is written without the blank that ends the cut.
TEST(AnimateTerminal, CutRowsEndWithoutABlank) {
  for (const auto& [count, columns] :
       {std::pair<int, unsigned short>{3, 25}, {1, 13}}) {
    child hanoi(animated({"--animate", "--speed=2"}, columns));
    const std::size_t seen = start(hanoi, count);
    hanoi.send("q");
    hanoi.read_until(count == 1 ? " move.\r\n" : " moves.\r\n", seen);
    hanoi.send("0\n");
    const outcome result = hanoi.finish();
    EXPECT_TRUE(exited_with(result, 0));
    EXPECT_EQ(result.out.find(" \x1b[K"), std::string::npos) << columns;
  }
}

TEST(AnimateTerminal, ATerminalTooSmallSaysSoAndWaits) {
  child hanoi(animated({"--animate", "--speed=4"}, 24, 24));
  std::size_t seen = start(hanoi, 3);
  // The line broken at its blanks to fit the width, and nothing moving.
  hanoi.read_for(300ms);
  screen_model screen = screen_of(hanoi);
  EXPECT_EQ(screen.row(1), "The terminal is too");
  EXPECT_EQ(screen.row(2), "small: the pegs need 25");
  EXPECT_EQ(screen.row(3), "columns and 10 rows.");
  EXPECT_EQ(screen.row(4), "");
  // Too few rows for the lines: the one line of the size.
  hanoi.resize(24, 2);
  seen = hanoi.read_until("Needs 25x10.", seen);
  hanoi.read_for(100ms);
  screen = screen_of(hanoi);
  EXPECT_EQ(screen.row(1), "Needs 25x10.");
  EXPECT_EQ(screen.row(2), "");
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

// A parent that leaks descriptors: 3 to 1100 open, more than an fd_set
// holds (FD_SETSIZE, 1024 on Linux). The animation runs all the same, its
// keys read.
TEST(AnimateTerminal, RunsWithAThousandDescriptorsOpen) {
  constexpr int last = 1100;
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  if (files.rlim_max != RLIM_INFINITY && files.rlim_max <= last) {
    GTEST_SKIP() << "at most " << files.rlim_max
                 << " descriptors may be open here";
  }
  hanoi_test::child_options options = animated({"--animate", "--speed=2"});
  options.open_descriptors_up_to = last;
  options.time_limit = 10s;
  child hanoi(options);
  std::size_t seen = start(hanoi, 3);
  hanoi.send(" ");
  seen = hanoi.read_until("(paused)", seen);
  hanoi.send(" ++++++++++");
  hanoi.read_until("Moved 3 disks to C in 7 moves.\r\n", seen);
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 0)) << result.wait_status << result.err;
  EXPECT_EQ(result.err, "");
}

struct standing_case {
  const char* name;
  unsigned short columns;
  std::string key;    // what makes it stand, typed after the first frame
  std::string shown;  // what the frame that shows it writes
};

const standing_case standing_cases[] = {
    {"Paused", 80, " ", "(paused)"},
    {"TooSmall", 24, "", "columns and 10 rows."},
};

class StandingStill : public testing::TestWithParam<standing_case> {};

// Standing still, once the frame that shows it is drawn, the program waits
// without a time-out: 2 s later it has made at most 5 system calls (where
// it used to wake 60 times a second), the last of them reading the key.
TEST_P(StandingStill, MakesNoSystemCallUntilAKey) {
  const standing_case& c = GetParam();
  std::string strace;
  hanoi_test::find_strace(strace);
  if (strace.empty()) {
    return;
  }
  const hanoi_test::temporary_file trace;
  ASSERT_FALSE(trace.path().empty());
  hanoi_test::child_options options =
      animated({"--animate", "--speed=1"}, c.columns);
  hanoi_test::trace_calls(options, strace, trace);
  child hanoi(options);
  std::size_t seen = start(hanoi, 3);
  hanoi.send(c.key);
  seen = hanoi.read_until(c.shown, seen);
  hanoi.read_for(2s);
  hanoi.send("q");
  hanoi.read_until(" of 7 moves.\r\n", seen);
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 0)) << result.wait_status << result.err;
  const std::vector<std::string> calls =
      hanoi_test::calls_until_q(trace, c.shown);
  EXPECT_LE(calls.size(), 5U) << "the calls from the last frame to the key:\n"
                              << hanoi_test::listed(calls);
}

INSTANTIATE_TEST_SUITE_P(AnimateTerminal, StandingStill,
                         testing::ValuesIn(standing_cases),
                         hanoi_test::row_name{});

// Where the terminal's output stands when the signal comes: going, or
// stopped with Ctrl-S, which holds the program up in the write of its
// next frame (or, where standard output is non-blocking, in the wait for
// room to write it).
enum class output_is { going, stopped, stopped_and_non_blocking };

struct signal_case {
  const char* name;
  int signal_number;
  output_is output = output_is::going;
  std::string typed = {};  // what sends it, where a key does; else kill(2)
};

const signal_case signal_cases[] = {
    {"CtrlC", SIGINT, output_is::going, "\x03"},
    {"Interrupt", SIGINT},
    {"Terminate", SIGTERM},
    {"HangUp", SIGHUP},
    {"CtrlBackslash", SIGQUIT, output_is::going, "\x1c"},
    {"TerminateWithTheOutputStopped", SIGTERM, output_is::stopped},
    {"TerminateWithANonBlockingOutputStopped", SIGTERM,
     output_is::stopped_and_non_blocking},
};

class AnimationSignals : public testing::TestWithParam<signal_case> {};

TEST_P(AnimationSignals, PutTheTerminalBackAndEndTheProgramByTheSignal) {
  const signal_case& c = GetParam();
  hanoi_test::child_options options = animated({"--animate", "--speed=1"});
  options.nonblocking_output = c.output == output_is::stopped_and_non_blocking;
  options.time_limit = 10s;
  child hanoi(options);
  const std::string modes = hanoi.terminal_modes();
  std::size_t seen = start(hanoi, 3);
  EXPECT_NE(hanoi.terminal_modes(), modes);
  if (c.output != output_is::going) {
    hanoi.send("\x13");
    wait_until_writing(hanoi.pid());
  }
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

struct late_signal_case {
  const char* name;
  int signal_number;
  bool ends;  // it ends the program; otherwise it is dropped
};

const late_signal_case late_signal_cases[] = {
    {"Interrupt", SIGINT, true},  {"Terminate", SIGTERM, true},
    {"HangUp", SIGHUP, true},     {"Quit", SIGQUIT, true},
    {"Continue", SIGCONT, false}, {"Resize", SIGWINCH, false},
};

class LateSignals : public testing::TestWithParam<late_signal_case> {};

// A signal that comes after the animation's last wait, while the screen
// is being put back: the output stopped with Ctrl-S holds the program in
// the write that leaves the screen, once q has ended the loop. One that
// ends the program ends it once the terminal is put back, with nothing
// written after it; the others are dropped, and the next turn runs whole.
TEST_P(LateSignals, AreTakenWhenTheTerminalIsPutBack) {
  const late_signal_case& c = GetParam();
  hanoi_test::child_options options = animated({"--animate", "--speed=1"});
  options.time_limit = 10s;
  child hanoi(options);
  const std::string modes = hanoi.terminal_modes();
  std::size_t seen = start(hanoi, 3);
  // Paused, so that no frame is on its way when the output stops.
  hanoi.send(" ");
  seen = hanoi.read_until("(paused)", seen);
  hanoi.send("\x13q");
  wait_until_writing(hanoi.pid());
  ::kill(hanoi.pid(), c.signal_number);
  hanoi.send("\x11");
  seen = hanoi.read_until("\x1b[?1049l", seen);
  if (!c.ends) {
    // Written once the terminal is put back (the screen is left first).
    seen = hanoi.read_until("Stopped after 0 of 7 moves.\r\n", seen);
    EXPECT_EQ(hanoi.terminal_modes(), modes);
    seen = hanoi.read_until(hanoi_test::prompt, seen);
    hanoi.send("2\n");
    seen = hanoi.read_until("\x1b[?1049h", seen);
    hanoi.send("++++++++++");
    seen = hanoi.read_until("Moved 2 disks to C in 3 moves.\r\n", seen);
    hanoi.read_until(hanoi_test::prompt, seen);
    hanoi.send("0\n");
  }
  const outcome result = hanoi.finish();
  if (c.ends) {
    EXPECT_TRUE(killed_by(result, c.signal_number)) << result.wait_status;
    EXPECT_TRUE(result.out.ends_with("\x1b[?1049l")) << result.out;
  } else {
    EXPECT_TRUE(exited_with(result, 0)) << result.wait_status;
  }
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(AnimateTerminal, LateSignals,
                         testing::ValuesIn(late_signal_cases),
                         hanoi_test::row_name{});

// The program as the session leader of its terminal, which closes in
// mid-move: the kernel sends SIGHUP, which may come only after the wait
// has found the terminal's end, and it ends the program. The kernel wakes
// the reader before it sends the signal, though: on a loaded machine the
// signal may come only once the terminal is put back, after the message
// that the terminal has gone, or after the program has exited (5 runs of
// 6400 here, eight tests at a time), and no program sees a signal not yet
// sent without waiting for it. So the message is not looked at, and two
// runs that exit are run again; the old fault, which missed the signal
// noted as the read was made, exits in most runs.
TEST(AnimateTerminal, AClosedTerminalEndsTheProgramByAHangUp) {
  int ended = 0;
  int exited = 0;
  while (ended < 20) {
    SCOPED_TRACE("run " + std::to_string(ended + exited + 1));
    hanoi_test::child_options options = animated({"--animate", "--speed=4"});
    options.time_limit = 10s;
    child hanoi(options);
    std::size_t seen = start(hanoi, 3);
    // The frame after the first: the disk on its way.
    seen = hanoi.read_until("q stops.\x1b[K", seen);
    hanoi.read_until("\x1b[", seen);
    hanoi.hang_up();
    const outcome result = hanoi.finish();
    if (exited_with(result, 1) && ++exited <= 2) {
      continue;
    }
    ++ended;
    EXPECT_TRUE(killed_by(result, SIGHUP))
        << result.wait_status << " " << result.err;
  }
}

}  // namespace
