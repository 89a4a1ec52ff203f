// --animate without a terminal: where a moving disk is and what each row
// shows then, against a plain model of the screen; and the loop of frames,
// pauses and waits, driven by a clock of the test's own.

#include "animate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "animate_loop.h"
#include "picture.h"
#include "platform.h"
#include "speed.h"
#include "table.h"
#include "test_terminal.h"
#include "tower.h"

namespace {

using hanoi::animated;
using hanoi::flight;
using hanoi::peg;
using hanoi::picture;
using hanoi::place;
using hanoi::tower;

// --- Where the disk is -------------------------------------------------

struct step_case {
  const char* name;
  std::uint64_t progress;
  int steps;
  int step;
};

// One nanosecond short of a move's time is its last step before the end.
const step_case step_cases[] = {
    {"Start", 0, 20, 0},
    {"OneNanosecondShortAtOneAMove", hanoi::one_move - 1, 20, 19},
    // At 3 moves a second a move takes 333333333.3 ns: 333333333 ns is
    // short of it.
    {"OneNanosecondShortAtThreeAMove", std::uint64_t{333'333'333} * 3, 20, 19},
    {"Halfway", hanoi::one_move / 2, 20, 10},
    {"JustPastAStep", hanoi::one_move / 20 + 1, 20, 1},
    {"JustShortOfAStep", hanoi::one_move / 20 - 1, 20, 0},
};

class StepAt : public testing::TestWithParam<step_case> {};

TEST_P(StepAt, IsTheStepReached) {
  const step_case& c = GetParam();
  EXPECT_EQ(hanoi::step_at(c.progress, c.steps), c.step);
}

INSTANTIATE_TEST_SUITE_P(Animate, StepAt, testing::ValuesIn(step_cases),
                         hanoi_test::row_name{});

// The screen's rows 1 to count + 4 drawn the plain way: every disk but the
// one in flight in its stack, and that one at `at`, each peg's field
// 2 count + 1 wide and two blanks apart, cut after its last mark.
std::vector<std::string> model_rows(const tower& pegs, const flight& move,
                                    place at) {
  const int n = pegs.count();
  const int columns = 6 * n + 7;
  const int lines = n + 4;
  std::vector<std::string> rows(
      static_cast<std::size_t>(lines),
      std::string(static_cast<std::size_t>(columns), ' '));
  // The cell at `row` and `column`, from 1.
  const auto cell = [&rows](int row, int column) -> char& {
    const int r = row - 1;
    const int c = column - 1;
    return rows.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c));
  };
  const auto centre = [n](peg p) { return p * (2 * n + 3) + n + 1; };
  const auto put_disk = [&cell](int row, int column, int disk) {
    for (int c = column - disk; c <= column + disk; ++c) {
      EXPECT_NE(cell(row, c), '#') << "two disks meet at row " << row;
      cell(row, c) = '#';
    }
  };
  for (peg p = 0; p < 3; ++p) {
    // The disks of p from the bottom, the one in flight left out.
    std::vector<int> stack;
    for (int disk = n; disk >= 1; --disk) {
      if (pegs.peg_holding(disk) == p && disk != move.disk) {
        stack.push_back(disk);
      }
    }
    for (int height = 1; height <= n + 1; ++height) {
      const int row = n + 3 - height;
      const auto h = static_cast<std::size_t>(height);
      if (h <= stack.size()) {
        put_disk(row, centre(p), stack[h - 1]);
      } else {
        cell(row, centre(p)) = '|';
      }
    }
    cell(n + 4, centre(p)) = hanoi::label_of(p);
  }
  for (int c = 1; c <= columns; ++c) {
    cell(n + 3, c) = '=';
  }
  // The disk in flight, where it is: over a peg's '|' in a picture row.
  put_disk(at.row, at.column, move.disk);
  for (std::string& row : rows) {
    row.erase(row.find_last_not_of(' ') + 1);
  }
  return rows;
}

// Checks every step of every move of the solution of `count` disks whose
// number is a multiple of `every`: one row or one column a step, up, then
// across, then down; the rows as the model has them; the two ends of the
// move its picture before and after.
void check_flights(int count, std::uint64_t every) {
  tower pegs(count);
  picture shown(pegs);
  hanoi::row_text buffer;
  for (std::uint64_t number = 1; !pegs.solved(); ++number) {
    const hanoi::best_move next = pegs.hint();
    const flight move = hanoi::flight_of(pegs, next.from, next.to);
    if (number % every == 0) {
      SCOPED_TRACE("move " + std::to_string(number) + " of " +
                   std::to_string(count) + " disks");
      const int steps = hanoi::steps_of(move);
      place last = hanoi::place_of(move, 0);
      EXPECT_EQ(last.row, count + 3 - move.from_height);
      int phase = 0;  // 0 up, 1 across, 2 down
      for (int step = 0; step <= steps; ++step) {
        const place at = hanoi::place_of(move, step);
        if (step > 0) {
          const int rows = at.row - last.row;
          const int columns = at.column - last.column;
          ASSERT_EQ(std::abs(rows) + std::abs(columns), 1) << "step " << step;
          const int now = rows < 0 ? 0 : rows > 0 ? 2 : 1;
          ASSERT_GE(now, phase) << "step " << step;
          phase = now;
        }
        last = at;
        const std::vector<std::string> rows = model_rows(pegs, move, at);
        for (int row = 1; row <= count + 4; ++row) {
          ASSERT_EQ(hanoi::pegs_row(shown, move, step, row, buffer),
                    rows[static_cast<std::size_t>(row - 1)])
              << "step " << step << ", row " << row;
        }
        if (step == 0) {
          for (int row = 2; row <= count + 4; ++row) {
            EXPECT_EQ(hanoi::pegs_row(shown, move, step, row, buffer),
                      shown.row(static_cast<std::size_t>(row - 2)));
          }
        }
      }
      EXPECT_EQ(last.row, count + 2 - move.to_height);
      EXPECT_EQ(last.column, next.to * (2 * count + 3) + count + 1);
      // At rest on `to`, the rows are the picture after the move.
      const int disk = pegs.move(next.from, next.to);
      shown.moved(pegs, next.from, next.to, disk);
      for (int row = 2; row <= count + 4; ++row) {
        EXPECT_EQ(hanoi::pegs_row(shown, move, steps, row, buffer),
                  shown.row(static_cast<std::size_t>(row - 2)))
            << "row " << row;
      }
      continue;
    }
    const int disk = pegs.move(next.from, next.to);
    shown.moved(pegs, next.from, next.to, disk);
  }
}

TEST(Animate, EveryMoveOfOneToFourDisksGoesUpAcrossAndDown) {
  for (int count = 1; count <= 4; ++count) {
    check_flights(count, 1);
  }
}

TEST(Animate, ASampleOfTheMovesOfTwelveDisksGoesUpAcrossAndDown) {
  check_flights(12, 97);
}

TEST(Animate, TheLinesSayWhatTheySay) {
  EXPECT_EQ(hanoi::status_line(1, 7, 0, 2, false).view(),
            "Move 1 of 7: A to C");
  EXPECT_EQ(hanoi::status_line(12, 4095, 2, 1, true).view(),
            "Move 12 of 4095: C to B (paused)");
  EXPECT_EQ(hanoi::keys_line(2, true).view(),
            "Speed: 2 moves a second. + faster, - slower, space pauses, q "
            "stops.");
  EXPECT_EQ(hanoi::keys_line(1, true).view(),
            "Speed: 1 move a second. + faster, - slower, space pauses, q "
            "stops.");
  EXPECT_EQ(hanoi::keys_line(1000000, false).view(),
            "Speed: 1000000 moves a second.");
  // The help and the refusals of --speed write these out.
  EXPECT_EQ(hanoi::slowest, 1U);
  EXPECT_EQ(hanoi::fastest, 1000000U);
  EXPECT_EQ(hanoi::default_speed, 2U);
  EXPECT_EQ(hanoi::too_small_line(12).view(),
            "The terminal is too small: the pegs need 79 columns and 19 "
            "rows.");
}

// --- The loop, on a clock of the test's own --------------------------

using hanoi_test::frame_time;
using hanoi_test::happening;
using hanoi_test::second;
using hanoi_test::test_terminal;

animated animate(test_terminal& terminal, int count, std::uint32_t speed) {
  tower pegs(count);
  picture shown(pegs);
  hanoi::solution_scene scene(pegs, shown, speed, true, false);
  hanoi::run_scene(terminal, scene);
  return scene.result();
}

std::string all_frames(const test_terminal& terminal) {
  std::string all;
  for (const auto& frame : terminal.frames()) {
    all += frame.bytes;
  }
  return all;
}

bool is_deadline(std::int64_t at) {
  for (std::int64_t k = at * 60 / second - 1; k <= at * 60 / second + 1; ++k) {
    if (k * second / 60 == at) {
      return true;
    }
  }
  return false;
}

TEST(AnimateLoop, DrawsAtMostSixtyFramesASecondAtTheirDeadlines) {
  test_terminal terminal;
  const animated result = animate(terminal, 3, 2);
  EXPECT_EQ(result.made, 7U);
  EXPECT_FALSE(result.stopped);
  // 7 moves at 2 a second: 3.5 s, and no frame waited for at the end.
  EXPECT_EQ(terminal.now(), 7 * second / 2);
  const auto& frames = terminal.frames();
  ASSERT_GT(frames.size(), 50U);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(is_deadline(frames[i].at)) << frames[i].at;
    if (i > 0) {
      EXPECT_GE(frames[i].at - frames[i - 1].at, frame_time);
    }
  }
  // Every move shown, in the solver's order.
  const std::string all = all_frames(terminal);
  const std::vector<std::string> moves = {
      "A to C", "A to B", "C to B", "A to C", "B to A", "B to C", "A to C"};
  std::size_t at = 0;
  for (std::size_t k = 1; k <= moves.size(); ++k) {
    const std::string status =
        "Move " + std::to_string(k) + " of 7: " + moves[k - 1];
    at = all.find(status, at);
    ASSERT_NE(at, std::string::npos) << status;
  }
  // The last move falls on a frame's deadline: no frame follows it.
  EXPECT_EQ(all.find("Move 8"), std::string::npos);
  EXPECT_LT(frames.back().at, 7 * second / 2);
}

TEST(AnimateLoop, ALateFrameIsDrawnAtOnceAndTheNextAtItsDeadline) {
  test_terminal terminal;
  terminal.be_late_once(frame_time * 5 / 2);
  animate(terminal, 2, 10);
  const auto& frames = terminal.frames();
  ASSERT_GE(frames.size(), 3U);
  // The first frame at 0; the wait for the second ends 2.5 frames late,
  // and that frame is drawn then; the next is the next deadline to come.
  EXPECT_EQ(frames[1].at, frame_time + frame_time * 5 / 2);
  EXPECT_EQ(frames[2].at, 4 * second / 60);
}

TEST(AnimateLoop, NothingMovesWhilePaused) {
  test_terminal terminal({{second, " "}, {3 * second, " "}});
  animate(terminal, 3, 2);
  // The two seconds of the pause are not counted.
  EXPECT_EQ(terminal.now(), 7 * second / 2 + 2 * second);
  bool paused_shown = false;
  for (const auto& frame : terminal.frames()) {
    // The key came with the frame due at 1 s, which shows it.
    if (frame.at == second) {
      paused_shown = frame.bytes.find("(paused)") != std::string::npos;
    }
    EXPECT_FALSE(frame.at > second && frame.at < 3 * second)
        << "a frame while paused, at " << frame.at << ": " << frame.bytes;
  }
  EXPECT_TRUE(paused_shown);
}

// Stopped for a minute at 1 s, and gone on: the clock has jumped, but the
// moves go on from where they stood, and the screen, which whoever ran in
// between may have changed, is drawn whole.
// A stop leaves the screen (the platform does): a q read after the resume,
// before the frame that enters it again, ends the turn with nothing more
// written, not with a second leaving on the ordinary screen. Paused, the
// resume is drawn at the next frame's deadline, and the q comes first.
TEST(AnimateLoop, AQAfterAStopLeavesTheScreenOnce) {
  test_terminal terminal({{second / 2, " "},
                          {second, "", {80, 24}, true, second},
                          {2 * second + 1, "q"}});
  const animated result = animate(terminal, 3, 2);
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(terminal.left().has_value()) << *terminal.left();
  EXPECT_TRUE(std::ranges::none_of(
      terminal.frames(), [](const auto& frame) { return frame.at > second; }));
}

TEST(AnimateLoop, AfterAStopTheScreenIsWholeAndTheStopIsNotCounted) {
  constexpr std::int64_t stopped = 60 * second;
  test_terminal terminal({{second, "", {80, 24}, true, stopped}});
  const animated result = animate(terminal, 3, 2);
  EXPECT_EQ(result.made, 7U);
  // 3.5 s of moves, and the stop; at most a frame's time before it (the
  // time since the last frame, rounded up) is lost with it.
  EXPECT_GE(terminal.now(), 7 * second / 2 + stopped);
  EXPECT_LE(terminal.now(), 7 * second / 2 + stopped + frame_time + 1);
  const auto after = std::ranges::find_if(
      terminal.frames(), [](const auto& frame) { return frame.at > second; });
  ASSERT_NE(after, terminal.frames().end());
  EXPECT_EQ(after->at, second + stopped);
  const std::string& frame = after->bytes;
  EXPECT_TRUE(frame.starts_with("\x1b[?1049h\x1b[?25l\x1b[2J")) << frame;
  for (int row = 1; row <= 3 + 7; ++row) {
    EXPECT_NE(frame.find("\x1b[" + std::to_string(row) + ";1H"),
              std::string::npos)
        << "row " << row << " in " << frame;
  }
  EXPECT_NE(frame.find("=========================\x1b[K"), std::string::npos);
  EXPECT_NE(frame.find("   A        B        C\x1b[K"), std::string::npos);
  EXPECT_NE(frame.find("Move 2 of 7: A to B\x1b[K"), std::string::npos);
  EXPECT_NE(frame.find("Speed: 2 moves a second. + faster"), std::string::npos);
}

TEST(AnimateLoop, ATerminalTooSmallWaitsWithTheKeysWorking) {
  test_terminal terminal({{second, "+"}, {2 * second, "", {80, 24}}}, {80, 9});
  animate(terminal, 3, 2);
  const auto& frames = terminal.frames();
  ASSERT_GE(frames.size(), 2U);
  EXPECT_NE(frames[0].bytes.find("The terminal is too small: the pegs need "
                                 "25 columns and 10 rows."),
            std::string::npos);
  EXPECT_EQ(frames[0].bytes.find('#'), std::string::npos);
  // Nothing more until it is large enough; then the screen whole, from
  // the first move at its start, at the speed the key set.
  EXPECT_GE(frames[1].at, 2 * second);
  EXPECT_NE(frames[1].bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(frames[1].bytes.find("Move 1 of 7"), std::string::npos);
  EXPECT_NE(frames[1].bytes.find("Speed: 4 moves a second."),
            std::string::npos);
  EXPECT_EQ(terminal.now(), 2 * second + 7 * second / 4);
}

TEST(AnimateLoop, AtTheFastestTwelveDisksTakeOneFrame) {
  test_terminal terminal;
  const animated result = animate(terminal, 12, hanoi::fastest);
  EXPECT_EQ(result.made, 4095U);
  EXPECT_EQ(terminal.frames().size(), 1U);
  EXPECT_EQ(terminal.now(), 4095 * second / 1'000'000);
}

TEST(AnimateLoop, QStopsWithTheMovesMadeSoFar) {
  test_terminal terminal({{second * 6 / 5, "q"}});
  const animated result = animate(terminal, 3, 2);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.made, 2U);
}

TEST(AnimateLoop, TheSpeedKeysKeepTheirBounds) {
  test_terminal fast({{0, std::string(30, '+') + "=-+ "}, {second, "q"}});
  animate(fast, 3, 2);
  EXPECT_NE(all_frames(fast).find("Speed: 1000000 moves a second."),
            std::string::npos);
  EXPECT_EQ(all_frames(fast).find("Speed: 2000000"), std::string::npos);
  test_terminal slow({{0, "--"}, {second / 2, "q"}});
  animate(slow, 3, 2);
  EXPECT_NE(all_frames(slow).find("Speed: 1 move a second."),
            std::string::npos);
  EXPECT_EQ(all_frames(slow).find("Speed: 0"), std::string::npos);
}

// --- The keys' bytes ----------------------------------------------------

struct typed_case {
  const char* name;
  std::vector<std::string> reads;  // at 0.25 s, one after another
  bool stopped;
  std::int64_t end;
};

// 2 disks at 2 moves a second: 1.5 s, and the reads at 0.25 s. A sequence
// (ESC [ or ESC O to its final byte, a click's report) is read whole,
// across reads, and acts as nothing, whatever bytes it has; an ESC before
// any other byte is dropped and the byte acts (Alt-q stops).
constexpr std::int64_t untouched = 3 * second / 2;
constexpr std::int64_t quarter = second / 4;
// Half a move at 2 a second, the two and a half left at 4.
constexpr std::int64_t faster = quarter + 5 * second / 8;
const typed_case typed_cases[] = {
    {"Q", {"q"}, true, quarter},
    {"AltQ", {"\x1bq"}, true, quarter},
    {"AltQAcrossTwoReads", {"\x1b", "q"}, true, quarter},
    {"EscapeEscapeQ", {"\x1b\x1bq"}, true, quarter},
    {"AltPlus", {"\x1b+"}, false, faster},
    {"ArrowUp", {"\x1b[A"}, false, untouched},
    {"ArrowCutAfterItsEscape", {"\x1b", "[A"}, false, untouched},
    {"ArrowAndAPlus", {"\x1b[B+"}, false, faster},
    {"FinalQ", {"\x1b[1;2q"}, false, untouched},
    {"FinalQAcrossReads", {"\x1b[1;", "2q"}, false, untouched},
    {"FinalQAndAQ", {"\x1b[1;2qq"}, true, quarter},
    {"KeypadOne", {"\x1bOq"}, false, untouched},
    {"F2", {"\x1bOQ"}, false, untouched},
    {"F2AcrossReads", {"\x1bO", "Q"}, false, untouched},
    {"CtrlF2", {"\x1b[1;5Q"}, false, untouched},
    {"F5", {"\x1b[15~"}, false, untouched},
    {"BlankPlusAndMinusInside", {"\x1b[ +-=q"}, false, untouched},
    {"Click", {"\x1b[<0;3;2M"}, false, untouched},
    {"OldFormClickOfBlankQAndPlus", {"\x1b[M q+"}, false, untouched},
    {"OldFormAcrossReads", {"\x1b[M", " ", "q", "+"}, false, untouched},
};

class TypedBytes : public testing::TestWithParam<typed_case> {};

TEST_P(TypedBytes, ActAsKeysButForSequences) {
  const typed_case& c = GetParam();
  std::deque<happening> script;
  for (const std::string& read : c.reads) {
    script.push_back({quarter, read});
  }
  // A pause taken from a sequence ends here, and shows.
  script.push_back({5 * second, "q"});
  test_terminal terminal(std::move(script));
  const animated result = animate(terminal, 2, 2);
  EXPECT_EQ(result.stopped, c.stopped);
  EXPECT_EQ(result.made, c.stopped ? 0U : 3U);
  EXPECT_EQ(terminal.now(), c.end);
}

INSTANTIATE_TEST_SUITE_P(AnimateLoop, TypedBytes,
                         testing::ValuesIn(typed_cases),
                         hanoi_test::row_name{});

// --- The keys of speed, and the clock's sums ---------------------------

struct speed_case {
  const char* name;
  int count;
  std::uint32_t speed;
  std::vector<happening> script;
  std::int64_t end;  // when the last move is made
};

// A change of speed keeps where the disk is: the time before it counts at
// the old speed, the time after it at the new one. Paused, nothing moves.
const speed_case speed_cases[] = {
    // 0.6 of the move at 1 a second, the 0.4 left at 2: 0.2 s.
    {"FasterLateInTheLastMove",
     1,
     1,
     {{second * 6 / 10, "+"}},
     second * 8 / 10},
    // Half the move at 4 a second, the other half at 2: 0.25 s.
    {"SlowerHalfwayThroughAMove", 1, 4, {{second / 8, "-"}}, second * 3 / 8},
    // 0.6 of move 1 before the pause, 0.4 at 2 a second after it, then
    // 6 moves at 2 a second.
    {"FasterWhilePaused",
     3,
     1,
     {{second * 6 / 10, " "}, {second * 8 / 10, "+"}, {second, " "}},
     second * 12 / 10 + 3 * second},
    {"SlowerWhilePaused",
     3,
     4,
     {{second / 8, " "}, {second / 2, "-"}, {second, " "}},
     second * 5 / 4 + 3 * second},
    {"EveryKeyWhilePaused",
     2,
     2,
     {{second / 4, " "}, {second / 2, "+-+-++--= "}},
     // Half of move 1 at 2 a second, then at 4: 0.125 s, and 2 moves.
     second / 2 + second / 8 + second / 2},
};

class SpeedKeys : public testing::TestWithParam<speed_case> {};

TEST_P(SpeedKeys, KeepWhereTheDiskIs) {
  const speed_case& c = GetParam();
  test_terminal terminal({c.script.begin(), c.script.end()});
  const animated result = animate(terminal, c.count, c.speed);
  EXPECT_EQ(result.made, (std::uint64_t{1} << c.count) - 1);
  EXPECT_FALSE(result.stopped);
  EXPECT_EQ(terminal.now(), c.end);
  // After the frame that shows the pause, and until one shows the status
  // line without it, no frame draws a disk.
  bool paused = false;
  for (const auto& frame : terminal.frames()) {
    if (frame.bytes.find("(paused)") != std::string::npos) {
      paused = true;
    } else if (frame.bytes.find("Move ") != std::string::npos) {
      paused = false;
    } else if (paused) {
      EXPECT_EQ(frame.bytes.find('#'), std::string::npos)
          << "the disk moved while paused, at " << frame.at << ": "
          << frame.bytes;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AnimateLoop, SpeedKeys, testing::ValuesIn(speed_cases),
                         hanoi_test::row_name{});

// A key of speed late in the moves, at the paces at either end and
// between: what is left after the key goes at the new speed, so the last
// move is made ceil((3 moves - at * S) / S') after it. The sanitizer build
// sees any sum that overflows.
TEST(AnimateLoop, ASpeedKeyLateInTheLastMoveEndsItInTime) {
  for (const std::uint32_t speed : {1U, 3U, 7U, 1000U, 999'999U, 1'000'000U}) {
    for (const char key : {'+', '-'}) {
      const std::uint32_t changed = key == '+'
                                        ? std::min(speed * 2, hanoi::fastest)
                                        : std::max(speed / 2, hanoi::slowest);
      // 3 moves: the key at a share of the last one's time.
      const std::int64_t move = second / speed;
      for (const std::int64_t share : {0, 1, 500, 999, 1000}) {
        const std::int64_t at = 2 * move + move * share / 1000 - share / 1000;
        SCOPED_TRACE(std::to_string(speed) + " a second, " + key + " at " +
                     std::to_string(at));
        test_terminal terminal({{at, std::string(1, key)}});
        const animated result = animate(terminal, 2, speed);
        EXPECT_EQ(result.made, 3U);
        const std::int64_t left = 3 * second - at * speed;
        EXPECT_EQ(terminal.now(), at + (left + changed - 1) / changed);
      }
    }
  }
}

// --- Standing still ----------------------------------------------------

// Checks the waits begun from `from` (a happening, or the start) until
// `to` (the next one), while nothing moves: the first may wait for the
// frame that shows what came, one frame's time at most; every later one
// has no deadline, and there is one.
void expect_waits_without_end(const test_terminal& terminal, std::int64_t from,
                              std::int64_t to) {
  SCOPED_TRACE("the waits from " + std::to_string(from) + " to " +
               std::to_string(to));
  std::vector<test_terminal::wait> waits;
  for (const auto& wait : terminal.waits()) {
    if (wait.at >= from && wait.at < to) {
      waits.push_back(wait);
    }
  }
  ASSERT_FALSE(waits.empty());
  for (std::size_t i = 0; i < waits.size(); ++i) {
    if (i == 0 && waits[i].deadline) {
      EXPECT_LE(*waits[i].deadline, from + frame_time);
      continue;
    }
    EXPECT_FALSE(waits[i].deadline.has_value())
        << "a wait at " << waits[i].at << " until " << *waits[i].deadline;
  }
  EXPECT_FALSE(waits.back().deadline.has_value());
}

TEST(AnimateLoop, PausedItWaitsWithoutEndForAKeyOrAContinue) {
  test_terminal terminal({{second, " "},
                          {3 * second, "+"},
                          {4 * second, "", {}, true},
                          {5 * second, " "}});
  animate(terminal, 3, 2);
  expect_waits_without_end(terminal, second, 3 * second);
  expect_waits_without_end(terminal, 3 * second, 4 * second);
  expect_waits_without_end(terminal, 4 * second, 5 * second);
  // Each change shown at the next frame's deadline: the pause (the key
  // came with the frame due at 1 s), the new speed, and after the
  // continue the screen whole.
  const auto shown_at = [&terminal](std::int64_t from, const char* text) {
    for (const auto& frame : terminal.frames()) {
      if (frame.at >= from && frame.bytes.find(text) != std::string::npos) {
        return frame.at;
      }
    }
    return std::int64_t{-1};
  };
  EXPECT_EQ(shown_at(second, "(paused)"), second);
  EXPECT_EQ(shown_at(3 * second, "Speed: 4 moves"), 3 * second + frame_time);
  EXPECT_EQ(shown_at(4 * second, "\x1b[?1049h"), 4 * second + frame_time);
  // 2 moves before the pause, the 5 others at 4 a second after it.
  EXPECT_EQ(terminal.now(), 5 * second + 5 * second / 4);
}

TEST(AnimateLoop, TooSmallItWaitsWithoutEndForAKeyOrAResize) {
  test_terminal terminal(
      {{second, "+"}, {2 * second, "", {24, 24}}, {3 * second, "", {80, 24}}},
      {80, 9});
  animate(terminal, 3, 2);
  expect_waits_without_end(terminal, 0, second);
  expect_waits_without_end(terminal, second, 2 * second);
  expect_waits_without_end(terminal, 2 * second, 3 * second);
  EXPECT_EQ(terminal.now(), 3 * second + 7 * second / 4);
}

// A scene of the test's own, to see the loop's side of what a scene
// promises: it moves for `moving_for` of its clock and then comes to rest
// by itself, its status row saying which; q ends it. It takes clicks where
// `clicks` says so.
class resting_scene {
 public:
  explicit resting_scene(std::int64_t moving_for, bool clicks = false)
      : left_(moving_for), clicks_(clicks) {}
  [[nodiscard]] int count() const { return count_; }
  [[nodiscard]] int rows() const { return hanoi::rows_needed(count_); }
  [[nodiscard]] bool takes_clicks() const { return clicks_; }
  std::string_view row(int number, hanoi::row_text& buffer) const {
    buffer.clear();
    if (number == count_ + hanoi::status_row_below_pegs) {
      buffer << (left_ > 0 ? "moving" : "at rest");
    }
    return buffer.view();
  }
  [[nodiscard]] bool moving() const { return left_ > 0; }
  [[nodiscard]] std::int64_t time_to_rest() const { return left_; }
  void advance(std::int64_t elapsed) { left_ -= std::min(elapsed, left_); }
  void take_keys(std::string_view keys) {
    done_ = keys.find('q') != std::string_view::npos;
  }
  [[nodiscard]] bool done() const { return done_; }

 private:
  int count_ = 1;
  std::int64_t left_;
  bool clicks_;
  bool done_ = false;
};

// At rest a nanosecond after the frame due at 0.5 s: the loop wakes then,
// shows the scene at rest with the next frame, and after it waits without
// end.
TEST(AnimateLoop, ASceneAtRestIsShownSoAndThenWaitsWithoutEnd) {
  const std::int64_t rest = second / 2 + 1;
  test_terminal terminal({{3 * second, "q"}});
  resting_scene scene(rest);
  hanoi::run_scene(terminal, scene);
  const auto& frames = terminal.frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().at, 31 * second / 60);
  EXPECT_NE(frames.back().bytes.find("at rest"), std::string::npos)
      << frames.back().bytes;
  expect_waits_without_end(terminal, rest, 3 * second);
}

// --- Entering and leaving the screen, and the mouse ----------------------

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++found;
  }
  return found;
}

// Checks a run stopped and gone on once, of a scene of `count` disks that
// takes clicks where `clicks`: each entering of the screen (the first
// frame, and the first after the stop) switches to the alternate screen,
// hides the cursor and, for clicks, turns the mouse's reports on, before
// the screen is drawn whole; the leaving puts all of it back; and the
// platform holds that leaving from before the first frame until it is
// written, so that a signal or a failure leaves the screen as the end
// does.
void expect_entered_twice_and_left(const test_terminal& terminal, int count,
                                   bool clicks) {
  const std::string mouse_on = "\x1b[?1000h\x1b[?1006h";
  const std::string mouse_off = "\x1b[?1006l\x1b[?1000l";
  const std::string enter =
      "\x1b[?1049h\x1b[?25l" + (clicks ? mouse_on : "") + "\x1b[2J";
  const std::string leave = "\x1b[" + std::to_string(count + 8) +
                            ";1H\x1b[?25h" + (clicks ? mouse_off : "") +
                            "\x1b[?1049l";
  const auto& frames = terminal.frames();
  ASSERT_FALSE(frames.empty());
  std::size_t entered = 0;
  for (const auto& frame : frames) {
    if (frame.bytes.find("\x1b[?1049h") != std::string::npos) {
      ++entered;
      EXPECT_TRUE(frame.bytes.starts_with(enter))
          << "entered at " << frame.at << ": " << frame.bytes;
    }
  }
  EXPECT_EQ(entered, 2U);
  const std::string all = all_frames(terminal);
  EXPECT_EQ(occurrences(all, "\x1b[?1000h"), clicks ? 2U : 0U);
  EXPECT_EQ(occurrences(all, "\x1b[?1006h"), clicks ? 2U : 0U);
  EXPECT_EQ(all.find("\x1b[?1000l"), std::string::npos);
  EXPECT_EQ(all.find("\x1b[?1006l"), std::string::npos);
  EXPECT_EQ(terminal.left(), leave);
  const std::vector<test_terminal::restore> restores = {
      {0, false, leave}, {frames.size(), true, ""}};
  EXPECT_EQ(terminal.restores(), restores);
}

TEST(AnimateLoop, ASceneThatTakesClicksHasTheMouseReportedWhileItIsShown) {
  test_terminal terminal(
      {{second, "", {80, 24}, true, 10 * second}, {12 * second, "q"}});
  resting_scene scene(second / 2, true);
  hanoi::run_scene(terminal, scene);
  expect_entered_twice_and_left(terminal, 1, true);
}

TEST(AnimateLoop, TheSolutionLeavesTheMouseAlone) {
  test_terminal terminal({{second, "", {80, 24}, true, 10 * second}});
  const animated result = animate(terminal, 3, 2);
  EXPECT_EQ(result.made, 7U);
  expect_entered_twice_and_left(terminal, 3, false);
}

// --- The too-small lines -------------------------------------------------

// The rows a frame writes, by number: each is the cursor put at its start,
// its text, and the rest of the line erased.
std::vector<std::string> rows_written(std::string_view frame) {
  std::vector<std::string> rows;
  const std::string_view erase = "\x1b[K";
  constexpr std::size_t none = std::string_view::npos;
  for (std::size_t at = 0; (at = frame.find("\x1b[", at)) != none;) {
    const std::size_t end = frame.find(";1H", at);
    if (end == none || end - at > 5 ||
        frame.find_first_not_of("0123456789", at + 2) != end) {
      at += 2;
      continue;
    }
    const auto row =
        std::stoul(std::string(frame.substr(at + 2, end - at - 2)));
    const std::size_t text = end + 3;
    const std::size_t stop = frame.find(erase, text);
    if (stop == none) {
      ADD_FAILURE() << "a row not ended: " << frame.substr(at);
      break;
    }
    if (rows.size() < row) {
      rows.resize(row);
    }
    rows[row - 1] = frame.substr(text, stop - text);
    at = stop + erase.size();
  }
  return rows;
}

// What a terminal of `columns` by `rows` shows of the line: its words, a
// blank between two, on as few lines as they fit (a word wider than the
// terminal alone on its line and cut), or "Needs 79x19." cut, each as the
// screen writes it.
std::vector<std::string> model_too_small(int columns, int rows) {
  const std::string line =
      "The terminal is too small: the pegs need 79 columns and 19 rows.";
  const auto width = static_cast<std::size_t>(columns);
  std::vector<std::string> lines;
  std::string current;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    end = end == std::string::npos ? line.size() : end;
    const std::string word = line.substr(start, end - start);
    start = end + 1;
    if (!current.empty() && current.size() + 1 + word.size() <= width) {
      current += ' ' + word;
      continue;
    }
    if (!current.empty()) {
      lines.push_back(current);
    }
    current = word.substr(0, width);
  }
  lines.push_back(current);
  if (lines.size() > static_cast<std::size_t>(rows)) {
    // Cut, and written without the blank a cut may leave at its end.
    std::string needs = std::string("Needs 79x19.").substr(0, width);
    needs.erase(needs.find_last_not_of(' ') + 1);
    return {needs};
  }
  return lines;
}

std::vector<std::string> lines_of(const hanoi::too_small_text& text) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < text.count; ++i) {
    lines.emplace_back(text.lines[i].view());
  }
  return lines;
}

TEST(Animate, TheTooSmallLineIsBrokenAtItsBlanks) {
  using lines = std::vector<std::string>;
  EXPECT_EQ(lines_of(hanoi::too_small_lines(12, 18, 5)),
            (lines{"The terminal is", "too small: the", "pegs need 79",
                   "columns and 19", "rows."}));
  EXPECT_EQ(lines_of(hanoi::too_small_lines(12, 18, 4)), lines{"Needs 79x19."});
  EXPECT_EQ(lines_of(hanoi::too_small_lines(12, 40, 2)),
            (lines{"The terminal is too small: the pegs need",
                   "79 columns and 19 rows."}));
  EXPECT_EQ(lines_of(hanoi::too_small_lines(12, 78, 1)),
            lines{"The terminal is too small: the pegs need 79 columns and "
                  "19 rows."});
  EXPECT_EQ(lines_of(hanoi::too_small_lines(12, 7, 1)), lines{"Needs 7"});
  // A word wider than the terminal is cut, alone on its line.
  EXPECT_EQ(lines_of(hanoi::too_small_lines(1, 6, 19)),
            (lines{"The", "termin", "is too", "small:", "the", "pegs", "need",
                   "13", "column", "and 8", "rows."}));
  EXPECT_EQ(lines_of(hanoi::too_small_lines(1, 6, 10)), lines{"Needs "});
}

// Every size from 1 x 1 to 80 x 19, for 12 disks: the first frame shows
// the model's lines from row 1 down, and nothing else; 79 x 19 and more
// show the pegs.
TEST(AnimateLoop, ATerminalTooSmallShowsTheLinesThatFit) {
  for (int columns = 1; columns <= 80; ++columns) {
    for (int rows = 1; rows <= 19; ++rows) {
      SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
      test_terminal terminal({{second, "q"}}, {columns, rows});
      animate(terminal, 12, 2);
      ASSERT_FALSE(terminal.frames().empty());
      const std::vector<std::string> written =
          rows_written(terminal.frames().front().bytes);
      if (columns >= 79 && rows >= 19) {
        ASSERT_EQ(written.size(), 19U);
        EXPECT_EQ(written[17].substr(0, 15), "Move 1 of 4095:");
        continue;
      }
      EXPECT_EQ(written, model_too_small(columns, rows));
    }
  }
}

}  // namespace
