// The game of --play --animate with the real executable in a pseudo-terminal,
// its output read by the model of a screen that knows only the sequences
// the screen may use, the mouse's modes among them: whole games played by
// keys and by clicks, the status line, the rest of the count's line, the
// terminal as it was found after every way out, no wake-ups while idle;
// and --play's dialogue where the answers come from a pipe.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "child.h"
#include "dialogue_text.h"
#include "system_calls.h"
#include "table.h"
#include "terminal_screen.h"

namespace {

using hanoi_test::animated;
using hanoi_test::child;
using hanoi_test::child_options;
using hanoi_test::exited_with;
using hanoi_test::killed_by;
using hanoi_test::outcome;
using hanoi_test::run_hanoi;
using hanoi_test::screen_model;
using hanoi_test::screen_of;
using namespace std::chrono_literals;

// The end of --play's introduction, after which the game takes the screen.
const std::string introduction_end =
    "Type a move as two peg letters, such as AC; ? for a hint, q to give "
    "up.\n\n";

// The keys line at `speed` moves a second.
std::string keys_line(int speed) {
  return "Keys: a b c lift and set down; ? hint; q give up; + - speed " +
         std::to_string(speed) + ".";
}

// The game of `arguments` beside --play --animate, in a terminal as
// animated() makes it, which fails sooner where it waits for what never
// comes.
child_options game(std::vector<std::string> arguments = {}) {
  arguments.insert(arguments.begin(), {"--play", "--animate"});
  child_options options = animated(std::move(arguments));
  options.time_limit = 10s;
  return options;
}

// Types `line` at the first question, and reads until the game has taken
// the screen; returns where that ends in the output.
std::size_t begin(child& hanoi, const std::string& line) {
  hanoi.read_until(hanoi_test::prompt);
  hanoi.send(line + "\n");
  return hanoi.read_until("\x1b[?1049h");
}

// Each picture --draw draws of `count` disks: at the start, then after
// each of the solver's moves, each with the empty line after it.
std::vector<std::string> pictures_drawn(int count) {
  const std::string all = hanoi_test::drawn(count);
  std::vector<std::string> pictures;
  std::size_t at = all.find(hanoi_test::header) + hanoi_test::header.size();
  for (;;) {
    const std::size_t end = all.find("\n\n", at) + 2;
    pictures.push_back(all.substr(at, end - at));
    // A move line ("A to C") or the next turn's banner.
    if (all.compare(end + 1, 4, " to ") != 0) {
      return pictures;
    }
    at = all.find('\n', end) + 1;
  }
}

// A press of the left button at `column` and `row`, as a terminal reports
// it in mode 1006; `button` other than 0 for another button or a
// modifier, and `release` for the release.
std::string sgr_click(int column, int row, int button = 0,
                      bool release = false) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) +
         ";" + std::to_string(row) + (release ? "m" : "M");
}

// The same in the old form: ESC [ M and the button, the column and the
// row, each plus 32 (32 the left button pressed).
std::string old_click(int column, int row, int button = 0) {
  return std::string("\x1b[M") + static_cast<char>(32 + button) +
         static_cast<char>(32 + column) + static_cast<char>(32 + row);
}

// Checks what a terminal shows once the game is over: nothing but the
// screen's own sequences, the ordinary screen back, the cursor shown and
// the mouse no longer reported.
void expect_put_back(const screen_model& screen) {
  EXPECT_TRUE(screen.faults().empty()) << screen.faults().front();
  EXPECT_FALSE(screen.alternate());
  EXPECT_TRUE(screen.cursor_shown());
  EXPECT_FALSE(screen.mouse_reported());
}

// --- Whole turns ------------------------------------------------------------

struct turn_case {
  const char* name;
  std::string line;  // typed at the question: the count, and what follows
  std::string keys;  // typed once the game has the screen
  std::string verdict;
  int picture;  // the position at the end, as --draw's picture after that
                // many of the solver's moves; -1 for the last
};

// For 3 disks the fields of the pegs are columns 1 to 7, 10 to 16 and 19
// to 25, from the flight row (1) to the labels (7).
const turn_case turn_cases[] = {
    // The solver's moves, with arrows and other keys read whole between
    // them (each of whose last bytes would name a peg or give up), Alt-a
    // as a, and keys that do nothing.
    {"ByKeys", "3",
     "a\x1b[Ac"             // a, up, c
     "A\x1bOBB"             // A, down (in the cursor keys' other mode), B
     "\x1b[1;5Cc\x1b[15~b"  // Ctrl-right, c, F5, b
     "\033ac"               // Alt-a, c
     "x b a"                // x, space, b, space, a
     "\x1b[1;2Qb\x1bOCc"    // Shift-F2, b, right, c
     "AC",
     "Solved in 7 moves, the fewest there are.", -1},
    // The same moves by clicks on every row of the fields and at their
    // edges, two in the old form (the column byte of the click on B is
    // '-', which would slow the game down), with reports that do nothing
    // between them: a release, other buttons, motion, a modifier, the
    // wheel, clicks beside the fields, below the labels and past them (at
    // column byte 'a', which would set the lifted disk back).
    {"ByClicks", "3",
     sgr_click(1, 1) + old_click(65, 3) + sgr_click(4, 3, 0, true) +
         sgr_click(25, 7) + sgr_click(7, 4) + sgr_click(13, 3, 2) +
         sgr_click(10, 2) + sgr_click(19, 5) + sgr_click(8, 3) +
         sgr_click(17, 3) + old_click(13, 3) + old_click(4, 3, 3) +
         old_click(4, 5, 64) + sgr_click(4, 6) + sgr_click(22, 4, 32) +
         sgr_click(22, 4, 16) + old_click(4, 3, 16) + old_click(22, 7) +
         sgr_click(4, 8) + sgr_click(26, 2) + sgr_click(16, 1) +
         sgr_click(1, 7) + sgr_click(4, 3, 1) + sgr_click(13, 2) +
         sgr_click(21, 6) + sgr_click(3, 4) + sgr_click(23, 1),
     "Solved in 7 moves, the fewest there are.", -1},
    // A move back is a move, counted.
    {"ADetour", "2", "ab ba ab ac bc", "Solved in 5 moves; the fewest is 3.",
     -1},
    // q with a disk lifted sets it back first.
    {"GivenUpWithADiskLifted", "3", "aq", "Given up after 0 moves.", 0},
    // The rest of the count's line is the first move.
    {"TheCountsLineGoesOn", "3 ac", "q", "Given up after 1 move.", 1},
};

class GameTurns : public testing::TestWithParam<turn_case> {};

// The turn ends on the ordinary screen with the picture of the position
// and the verdict, the next question after them, and the terminal in the
// modes it was found in; the pace never changed.
TEST_P(GameTurns, EndWithThePictureAndTheVerdict) {
  const turn_case& c = GetParam();
  const int count = std::stoi(c.line);
  child hanoi(game({"--speed=1000000"}));
  const std::string modes = hanoi.terminal_modes();
  std::size_t seen = begin(hanoi, c.line);
  hanoi.send(c.keys);
  seen = hanoi.read_until(c.verdict + "\r\n", seen);
  hanoi.read_until(hanoi_test::prompt, seen);
  EXPECT_EQ(hanoi.terminal_modes(), modes);
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 0)) << result.wait_status;
  EXPECT_EQ(result.err, "");
  screen_model screen;
  screen.feed(result.out);
  expect_put_back(screen);
  EXPECT_EQ(screen.entered(), 1);
  EXPECT_EQ(screen.row(count + 7), keys_line(1000000));
  const std::vector<std::string> pictures = pictures_drawn(count);
  const std::string& picture =
      c.picture < 0 ? pictures.back()
                    : pictures.at(static_cast<std::size_t>(c.picture));
  EXPECT_NE(screen.ordinary().find(introduction_end + picture + c.verdict +
                                   "\n" + hanoi_test::banner),
            std::string::npos)
      << screen.ordinary();
}

INSTANTIATE_TEST_SUITE_P(GameTerminal, GameTurns, testing::ValuesIn(turn_cases),
                         hanoi_test::row_name{});

// --- The status line -------------------------------------------------------

struct step {
  std::string keys;
  std::string shown;  // what the frame that shows it writes last
  std::string flight_row;
  std::string status;
  int speed;  // on the keys line
};

// 3 disks at --play's pace: a refusal and a hint on the status line, each
// kept until the next key acts, and the refused disk kept lifted.
TEST(GameTerminal, TheStatusLineSaysWhatTheKeysDid) {
  child hanoi(game());
  std::size_t seen = begin(hanoi, "3");
  const std::vector<step> steps = {
      {"", keys_line(4), "", "Move 1:", 4},
      {"b", "There is no disk on B.", "", "Move 1: There is no disk on B.", 4},
      {"ac", "Move 2:", "", "Move 2:", 4},
      {"ac", "cannot go on disk 1.", " #####",
       "Move 2: Disk 2 cannot go on disk 1.", 4},
      {"?", "to go)", " #####", "Move 2: Hint: A to B (6 moves to go)", 4},
      {"+", keys_line(8), " #####", "Move 2: Hint: A to B (6 moves to go)", 8},
      {"b", "Move 3:", "", "Move 3:", 8},
  };
  for (const step& s : steps) {
    SCOPED_TRACE("after " + s.keys);
    hanoi.send(s.keys);
    seen = hanoi.read_until(s.shown + "\x1b[K", seen);
    const screen_model screen = screen_of(hanoi);
    EXPECT_TRUE(screen.faults().empty()) << screen.faults().front();
    EXPECT_TRUE(screen.mouse_reported());
    EXPECT_EQ(screen.row(1), s.flight_row);
    EXPECT_EQ(screen.row(3 + 6), s.status);
    EXPECT_EQ(screen.row(3 + 7), keys_line(s.speed));
  }
  hanoi.send("q");
  seen = hanoi.read_until("Given up after 2 moves.\r\n", seen);
  hanoi.read_until(hanoi_test::prompt, seen);
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 0)) << result.wait_status;
  screen_model screen;
  screen.feed(result.out);
  expect_put_back(screen);
  EXPECT_NE(screen.ordinary().find(pictures_drawn(3).at(2) +
                                   "Given up after 2 moves.\n"),
            std::string::npos)
      << screen.ordinary();
}

struct cut_step {
  std::vector<std::string> reads;  // typed one after another, apart
  std::string status;
};

// Keys cut across reads anywhere act as they would whole: an SGR click on
// A, an old-form click on B cut into its bytes (its column byte '-'), an
// arrow cut right after its ESC (whose A would lift the disk on A), and
// Alt-b.
TEST(GameTerminal, KeysCutAcrossReadsActWhole) {
  child hanoi(game());
  std::size_t seen = begin(hanoi, "3");
  const std::vector<cut_step> steps = {
      {{"\x1b", "[<0;1", ";1M"}, "Move 1: A to ?"},
      {{"\x1b[M", " ", "-", "#"}, "Move 2:"},
      {{"\x1b", "[A", "c"}, "Move 2: There is no disk on C."},
      {{"\x1b", "b"}, "Move 2: B to ?"},
  };
  for (const cut_step& s : steps) {
    SCOPED_TRACE(s.status);
    for (const std::string& read : s.reads) {
      hanoi.send(read);
      hanoi.read_for(30ms);
    }
    seen = hanoi.read_until(s.status + "\x1b[K", seen);
  }
  const screen_model screen = screen_of(hanoi);
  EXPECT_TRUE(screen.faults().empty()) << screen.faults().front();
  EXPECT_EQ(screen.row(3 + 7), keys_line(4));
  hanoi.send("q");
  seen = hanoi.read_until("Given up after 1 move.\r\n", seen);
  hanoi.read_until(hanoi_test::prompt, seen);
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

// --- The terminal put back ------------------------------------------------

// Where the terminal's output stands when the signal comes.
enum class output_is {
  going,
  // Stopped with Ctrl-S while the game waits for a key: the leaving
  // write is the first to meet it.
  stopped,
  // Stopped, then c starts a carry: the program is held up in the write
  // of the carry's first frame.
  stopped_in_flight,
};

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
    {"TerminateInFlightWithTheOutputStopped", SIGTERM,
     output_is::stopped_in_flight},
    {"HangUpInFlightWithTheOutputStopped", SIGHUP,
     output_is::stopped_in_flight},
};

class GameSignals : public testing::TestWithParam<signal_case> {};

// With a disk lifted: the mouse no longer reported, the screen left, the
// modes as they were found, and the program ended by the signal (a shell
// says 130, 143, 129, 131), even with the terminal's output stopped.
TEST_P(GameSignals, PutTheTerminalBackAndEndTheProgramByTheSignal) {
  const signal_case& c = GetParam();
  child hanoi(game());
  const std::string modes = hanoi.terminal_modes();
  std::size_t seen = begin(hanoi, "3");
  hanoi.send("a");
  seen = hanoi.read_until("\x1b[1;1H  ###\x1b[K", seen);
  if (c.output == output_is::stopped) {
    hanoi.send("\x13");
    // Nothing to wait on: the terminal takes the Ctrl-S while the game
    // waits for a key.
    hanoi.read_for(100ms);
  } else if (c.output == output_is::stopped_in_flight) {
    hanoi.send("\x13");
    hanoi.send("c");
    hanoi_test::wait_until_writing(hanoi.pid());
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
  EXPECT_EQ(result.err, "");
  // Nothing after the terminal is put back.
  EXPECT_TRUE(result.out.ends_with("\x1b[?1049l")) << result.out;
  screen_model screen;
  screen.feed(result.out);
  expect_put_back(screen);
}

INSTANTIATE_TEST_SUITE_P(GameTerminal, GameSignals,
                         testing::ValuesIn(signal_cases),
                         hanoi_test::row_name{});

struct suspend_case {
  const char* name;
  // Run by a shell with job control (bash -m), in a process group of its
  // own, so that Ctrl-Z stops it and fg, typed after the stop, resumes it;
  // otherwise started alone, in a session of its own whose group is
  // orphaned, where the stop cannot happen and it goes on at once.
  bool from_a_shell;
};

const suspend_case suspend_cases[] = {
    {"ThenFg", true},
    {"ThatCannotStop", false},
};

class GameSuspended : public testing::TestWithParam<suspend_case> {};

// Ctrl-Z with a disk lifted: the terminal is put back, the mouse with it;
// taken again once the program goes on, and the screen drawn whole with
// the lifted disk where it was.
TEST_P(GameSuspended, DrawsTheScreenWholeAgain) {
  const suspend_case& c = GetParam();
  child_options options = game();
  if (c.from_a_shell) {
    const std::string bash = hanoi_test::program_on_path("bash");
    if (bash.empty()) {
      GTEST_SKIP() << "not found: bash";
    }
    // The shell takes up job control only with its standard error on the
    // terminal; the program keeps the test's. Once the program has
    // stopped, the shell reads a line, then resumes it.
    options.run_under = {
        bash, "-c", "exec 3>&2 2>&0; set -m; \"$@\" 2>&3; read -r; fg", "bash"};
  }
  child hanoi(options);
  const std::string modes = hanoi.terminal_modes();
  std::size_t seen = begin(hanoi, "3");
  hanoi.send("a");
  seen = hanoi.read_until("\x1b[1;1H  ###\x1b[K", seen);
  hanoi.send("\x1a");
  seen = hanoi.read_until("\x1b[?1049l", seen);
  if (c.from_a_shell) {
    // Stopped, or about to be: the modes are put back before the screen.
    EXPECT_EQ(hanoi.terminal_modes(), modes);
    expect_put_back(screen_of(hanoi));
    hanoi.send("\n");
  }
  seen = hanoi.read_until("\x1b[?1049h", seen);
  seen = hanoi.read_until(keys_line(4) + "\x1b[K", seen);
  screen_model screen = screen_of(hanoi);
  EXPECT_TRUE(screen.faults().empty()) << screen.faults().front();
  EXPECT_EQ(screen.entered(), 2);
  EXPECT_TRUE(screen.mouse_reported());
  const std::vector<std::string> rows = {
      "  ###",
      "   |        |        |",
      "   |        |        |",
      " #####      |        |",
      "#######     |        |",
      "=========================",
      "   A        B        C",
      "",
      "Move 1: A to ?",
      keys_line(4),
  };
  for (std::size_t row = 0; row < rows.size(); ++row) {
    EXPECT_EQ(screen.row(static_cast<int>(row) + 1), rows[row])
        << "row " << row + 1;
  }
  hanoi.send("cq");
  seen = hanoi.read_until("Given up after 1 move.\r\n", seen);
  hanoi.read_until(hanoi_test::prompt, seen);
  EXPECT_EQ(hanoi.terminal_modes(), modes);
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 0)) << result.wait_status << result.err;
  screen = {};
  screen.feed(result.out);
  expect_put_back(screen);
}

INSTANTIATE_TEST_SUITE_P(GameTerminal, GameSuspended,
                         testing::ValuesIn(suspend_cases),
                         hanoi_test::row_name{});

// A terminal that goes away without a SIGHUP (it is not the controlling
// one) while a disk is lifted and nothing moves: the key read fails, and
// the program ends with the failure.
TEST(GameTerminal, ATerminalThatGoesAwayIsAFailedRead) {
  child_options options = game();
  options.controlling_terminal = false;
  child hanoi(options);
  const std::size_t seen = begin(hanoi, "3");
  hanoi.send("a");
  hanoi.read_until("\x1b[1;1H  ###\x1b[K", seen);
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

// --- Idle -------------------------------------------------------------------

struct idle_case {
  const char* name;
  std::string key;    // what leaves it idle, typed after the first frame
  std::string shown;  // what the frame that shows it writes
};

const idle_case idle_cases[] = {
    {"AfterARefusal", "b", "There is no disk on B."},
    {"WithADiskLifted", "a", "A to ?"},
};

class GameIdle : public testing::TestWithParam<idle_case> {};

// Once the last change is drawn the game waits without a time-out: 2 s
// later it has made at most 5 system calls since its last frame, the last
// of them reading the key.
TEST_P(GameIdle, MakesNoSystemCallUntilAKey) {
  const idle_case& c = GetParam();
  std::string strace;
  hanoi_test::find_strace(strace);
  if (strace.empty()) {
    return;
  }
  const hanoi_test::temporary_file trace;
  ASSERT_FALSE(trace.path().empty());
  child_options options = game();
  hanoi_test::trace_calls(options, strace, trace);
  child hanoi(options);
  std::size_t seen = begin(hanoi, "3");
  hanoi.send(c.key);
  seen = hanoi.read_until(c.shown, seen);
  hanoi.read_for(2s);
  hanoi.send("q");
  seen = hanoi.read_until("Given up after 0 moves.\r\n", seen);
  hanoi.read_until(hanoi_test::prompt, seen);
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 0)) << result.wait_status << result.err;
  const std::vector<std::string> calls =
      hanoi_test::calls_until_q(trace, c.shown);
  EXPECT_LE(calls.size(), 5U) << "the calls from the last frame to the key:\n"
                              << hanoi_test::listed(calls);
}

INSTANTIATE_TEST_SUITE_P(GameTerminal, GameIdle, testing::ValuesIn(idle_cases),
                         hanoi_test::row_name{});

// --- Not a terminal --------------------------------------------------------

// Answers from a pipe, to a terminal on which the game could run: --play's
// dialogue, byte for byte, its line ends as the terminal sends them.
TEST(GameElsewhere, AnswersFromAPipeGetPlaysDialogue) {
  const std::string answers[] = {
      "1\nab\n?\nbc\n0\n",
      "3 ac\nab\naa\ncb\nca\n?\nq\n2\nAB\nac\nbc\n0\n",
      // 13 disks are never drawn; the input ends in mid-turn.
      "13\n?\nab\n",
  };
  for (const std::string& typed : answers) {
    SCOPED_TRACE(typed);
    const outcome played = run_hanoi(typed, {.arguments = {"--play"}});
    child_options options = game();
    options.input_is_terminal = false;
    const outcome result = run_hanoi(typed, options);
    EXPECT_EQ(result.out, hanoi_test::as_sent(played.out));
    EXPECT_EQ(result.err, played.err);
    EXPECT_EQ(result.wait_status, played.wait_status);
  }
}

}  // namespace
