// --animate without a terminal: where a moving disk is and what each row
// shows then, against a plain model of the screen; and the loop of frames,
// pauses and waits, driven by a clock of the test's own.

#include "animate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture.h"
#include "platform.h"
#include "table.h"
#include "tower.h"

namespace {

using hanoi::animated;
using hanoi::animation_event;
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

constexpr std::int64_t second = 1'000'000'000;
constexpr std::int64_t frame_time = second / 60;

// Something that happens to the terminal at a time: keys typed, a new
// size, or a stop (keys empty, stopped_for the time until the program goes
// on).
struct happening {
  std::int64_t at;
  std::string keys;
  hanoi::platform::terminal_size size{};
  std::int64_t stopped_for = 0;
};

// A terminal whose clock moves only when the loop waits: to the deadline,
// or to the next happening before it. Every frame is kept with its time.
class test_terminal {
 public:
  explicit test_terminal(std::deque<happening> script = {},
                         hanoi::platform::terminal_size size = {80, 24})
      : script_(std::move(script)), size_(size) {}

  [[nodiscard]] std::int64_t now() const { return clock_; }

  animation_event wait_until(std::int64_t deadline) {
    EXPECT_GE(deadline, clock_) << "a wait for a time already passed";
    if (!script_.empty() && script_.front().at <= deadline) {
      const happening next = script_.front();
      script_.pop_front();
      clock_ = std::max(clock_, next.at);
      if (next.stopped_for > 0) {
        clock_ += next.stopped_for;
        return animation_event::resumed;
      }
      if (next.keys.empty()) {
        size_ = next.size;
        return animation_event::resized;
      }
      keys_ = next.keys;
      return animation_event::keys;
    }
    clock_ = std::max(clock_, deadline) + lateness_;
    lateness_ = 0;
    return animation_event::deadline;
  }

  std::string_view keys() { return keys_; }
  hanoi::platform::terminal_size size() { return size_; }
  void write(std::string_view bytes) {
    frames_.push_back({clock_, std::string(bytes)});
  }

  // The next wait ends this much after its deadline.
  void be_late_once(std::int64_t by) { lateness_ = by; }

  struct frame {
    std::int64_t at;
    std::string bytes;
  };
  [[nodiscard]] const std::vector<frame>& frames() const { return frames_; }

 private:
  std::int64_t clock_ = 0;
  std::int64_t lateness_ = 0;
  std::deque<happening> script_;
  hanoi::platform::terminal_size size_;
  std::string keys_;
  std::vector<frame> frames_;
};

animated animate(test_terminal& terminal, int count, std::uint32_t speed) {
  tower pegs(count);
  picture shown(pegs);
  return hanoi::animate_moves(terminal, pegs, shown, speed, true);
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
TEST(AnimateLoop, AfterAStopTheScreenIsWholeAndTheStopIsNotCounted) {
  constexpr std::int64_t stopped = 60 * second;
  test_terminal terminal({{second, "", {80, 24}, stopped}});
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

}  // namespace
