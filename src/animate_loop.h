// animate_loop.h: the loop of --animate, in line, as a template over its
// host: the frames, the keys and the clock, and the screen the frames are
// written to. Only the loop's users (animate.cpp) and their tests include
// it; the rest of the program takes --animate's turn from animate.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "animate.h"
#include "moves.h"
#include "output.h"
#include "picture.h"
#include "platform.h"
#include "speed.h"
#include "tower.h"

namespace hanoi {

// What ended a wait of the animation's host.
enum class animation_event { deadline, keys, resized, resumed };

// How an animation ended: the moves made, and whether the user stopped it.
struct animated {
  std::uint64_t made;
  bool stopped;
};

// Animates the solution of the tower `pegs` shows at the start (all its
// disks on A) at `speed` moves a second, `pegs` and `shown` told of each
// move as it is made; reads keys when `keys`. Writes the frames only (the
// first one switches to the alternate screen; `leaving` says how to leave
// it); the caller ends the turn.
// What it takes from outside comes from `host`: the terminal's own in
// animate.cpp; a test gives one with a clock of its own. A Host has
//   std::int64_t now();  nanoseconds on a monotonic clock;
//   animation_event wait_until(std::optional<std::int64_t> deadline);
//       waits until now() reaches `deadline`, or something happens; with
//       no deadline, until something happens, however long that takes;
//   std::string_view keys();  the keys typed, after a wait that said so,
//       each byte one key;
//   platform::terminal_size size();  0 x 0 where it is unknown;
//   void write(std::string_view frame);  one frame, whole, in one write.
// (A template parameter rather than a base class with virtual functions,
// which would bring in the C++ library's type information at every
// start.)
template <class Host>
animated animate_moves(Host& host, tower& pegs, picture& shown,
                       std::uint32_t speed, bool keys);

// The rest is the loop, in line, as a template over its host.

namespace animate_detail {

inline constexpr std::int64_t nanoseconds_a_second = 1'000'000'000;
inline constexpr std::int64_t frames_a_second = 60;

// The size taken where the terminal's cannot be told.
inline constexpr platform::terminal_size usual_size{80, 24};

// The sequences of a frame, and no others.
inline constexpr std::string_view enter_screen = "\x1b[?1049h\x1b[?25l";
inline constexpr std::string_view erase_screen = "\x1b[2J";
inline constexpr std::string_view erase_line = "\x1b[K";

// The sequence that moves the cursor to the start of a row, around the
// row's number.
inline constexpr std::string_view cursor_to_row = "\x1b[";
inline constexpr std::string_view row_start = ";1H";

// A frame: the largest is the first, every row with its sequences.
inline constexpr std::size_t largest_frame = 4096;
static_assert(enter_screen.size() + erase_screen.size() +
                  rows_needed(most_drawn) *
                      (cursor_to_row.size() +
                       digits_of(rows_needed(most_drawn)) + row_start.size() +
                       row_capacity + erase_line.size()) <=
              largest_frame);
using frame_text = fixed_text<largest_frame>;

// Moves the cursor to the start of `row`.
template <std::size_t capacity>
void add_cursor_at(fixed_text<capacity>& text, int row) {
  text << cursor_to_row << static_cast<std::uint64_t>(row) << row_start;
}

// What leaves the screen: the cursor shown, and the alternate screen left.
inline constexpr std::string_view leave_screen = "\x1b[?25h\x1b[?1049l";
inline constexpr std::size_t longest_leave = 32;
static_assert(cursor_to_row.size() + digits_of(rows_needed(most_drawn) + 1) +
                  row_start.size() + leave_screen.size() <=
              longest_leave);

}  // namespace animate_detail

using leave_text = fixed_text<animate_detail::longest_leave>;

// What leaves the screen of a tower of `count` disks: the cursor on the
// line below the keys line, shown, and the alternate screen left: on a
// terminal without one, what follows comes below the last frame.
inline leave_text leaving(int count) {
  leave_text leave;
  animate_detail::add_cursor_at(leave, rows_needed(count) + 1);
  leave << animate_detail::leave_screen;
  return leave;
}

namespace animate_detail {

// The frames as the terminal has been given them: each one writes the rows
// that differ from what it shows, or, whole, the screen erased and every
// row.
class screen {
 public:
  // A frame to come, of rows cut at `width` columns: `enter` switches to
  // the alternate screen first; `whole` draws every row.
  void begin(bool enter, bool whole, int width) {
    frame_.clear();
    width_ = static_cast<std::size_t>(std::max(width, 0));
    whole_ = whole || enter;
    if (enter) {
      frame_ << enter_screen;
    }
    if (whole_) {
      frame_ << erase_screen;
      for (row_text& row : shown_) {
        row.clear();
      }
    }
  }
  // Row `number` (from 1) of the frame.
  void row(int number, std::string_view text) {
    text = {text.data(), std::min(text.size(), width_)};
    row_text& shown = shown_[static_cast<std::size_t>(number - 1)];
    if (!whole_ && shown == text) {
      return;
    }
    shown.clear();
    shown << text;
    add_cursor_at(frame_, number);
    frame_ << text << erase_line;
  }
  // The frame, empty where nothing changed.
  [[nodiscard]] std::string_view frame() const { return frame_.view(); }

 private:
  static_assert(most_too_small_lines <= rows_needed(most_drawn));
  std::array<row_text, rows_needed(most_drawn)> shown_{};
  frame_text frame_;
  std::size_t width_ = 0;
  bool whole_ = false;
};

// One animation: the moves made and the one in flight, the clock that
// paces them, and the frames that show them.
template <class Host>
class animation {
 public:
  animation(Host& host, tower& pegs, picture& shown, std::uint32_t speed,
            bool keys)
      : host_(host),
        pegs_(pegs),
        shown_(shown),
        count_(pegs.count()),
        moves_(fewest_moves(count_)),
        next_(pegs.hint()),
        move_(flight_of(pegs, next_.from, next_.to)),
        speed_(speed),
        keys_(keys),
        start_(host.now()),
        counted_(start_) {
    read_size();
  }

  animated run() {
    draw();
    std::int64_t frame = 1;
    while (made_ < moves_) {
      const std::int64_t deadline = due(frame);
      const std::optional<std::int64_t> until = wake_at(deadline);
      const animation_event woke = host_.wait_until(until);
      const std::int64_t now = host_.now();
      if (!take(woke, now)) {
        return {made_, true};
      }
      if (!until) {
        // Whatever came is drawn at the next frame's deadline, as every
        // change is.
        frame = next_frame(now);
        continue;
      }
      if (now < deadline) {
        count_time(now);
        continue;
      }
      count_time(deadline);
      if (made_ == moves_) {
        break;
      }
      draw();
      // A late frame is drawn at once; the next is the next one not yet
      // due.
      frame = next_frame(now);
    }
    return {made_, false};
  }

 private:
  // When frame `number` is due: number / 60 s after the start, rounded
  // down. In whole seconds and the frames over them, so that no product
  // overflows however long the animation stands still: the sum is at most
  // the time of a clock reading and a frame.
  [[nodiscard]] std::int64_t due(std::int64_t number) const {
    return start_ + number / frames_a_second * nanoseconds_a_second +
           number % frames_a_second * nanoseconds_a_second / frames_a_second;
  }

  // The first frame due after `now` (a reading of the clock, which never
  // goes back before start_).
  [[nodiscard]] std::int64_t next_frame(std::int64_t now) const {
    const std::int64_t gone = now - start_;
    std::int64_t frame =
        gone / nanoseconds_a_second * frames_a_second +
        gone % nanoseconds_a_second * frames_a_second / nanoseconds_a_second;
    // The division is rounded down, and so are the times due() gives.
    while (due(frame) <= now) {
      ++frame;
    }
    return frame;
  }

  [[nodiscard]] bool running() const { return !paused_ && !too_small(); }

  // When to wake for the frame due at `deadline`: then, or at the moment
  // the last move is made, which ends the animation without waiting for
  // another frame. While nothing moves, once a frame has shown what
  // changed, at no time at all: only a key, a resize or a signal changes
  // anything then.
  [[nodiscard]] std::optional<std::int64_t> wake_at(
      std::int64_t deadline) const {
    if (!running()) {
      if (!changed_) {
        return std::nullopt;
      }
      return deadline;
    }
    // A move's progress stays below one_move while moves are left (see
    // count_time), so `left` cannot underflow: it is at most 4095 times
    // one_move, under 2^42, and what it leaves to wait is 4095 s at most
    // (at the slowest), so the sum is a clock reading and 69 minutes.
    const std::uint64_t left = (moves_ - made_) * one_move - progress_;
    const std::int64_t finish =
        counted_ + static_cast<std::int64_t>((left + speed_ - 1) / speed_);
    return std::min(deadline, finish);
  }

  // Takes what ended a wait at `now`; false when the user stopped.
  bool take(animation_event woke, std::int64_t now) {
    switch (woke) {
      case animation_event::keys:
        count_time(now);
        changed_ = true;
        return take_keys(host_.keys());
      case animation_event::resized:
        // Drawn whole: from the pegs to the lines of a small terminal, or
        // back, or whatever the terminal did to the screen.
        count_time(now);
        read_size();
        whole_ = true;
        changed_ = true;
        return true;
      case animation_event::resumed:
        // The time it was stopped is not counted.
        counted_ = std::max(counted_, now);
        read_size();
        enter_ = true;
        changed_ = true;
        return true;
      case animation_event::deadline:
        return true;
    }
    return true;
  }

  // Acts on each key; false at a q.
  bool take_keys(std::string_view keys) {
    return std::ranges::all_of(keys,
                               [this](char key) { return take_key(key); });
  }

  bool take_key(char key) {
    if (key == '+' || key == '=') {
      set_speed(std::min(speed_ * 2, fastest));
    } else if (key == '-') {
      set_speed(std::max(speed_ / 2, slowest));
    } else if (key == ' ') {
      paused_ = !paused_;
    } else if (key == 'q' || key == 'Q') {
      return false;
    }
    return true;
  }

  // The move in flight stays where it is, its progress as it stands, and
  // goes on at the new speed from now on (the time up to now is counted
  // at the old one before the key is taken).
  void set_speed(std::uint32_t speed) { speed_ = speed; }

  void read_size() {
    size_ = host_.size();
    if (size_.columns == 0 && size_.rows == 0) {
      size_ = usual_size;
    }
  }

  [[nodiscard]] bool too_small() const {
    return size_.columns < columns_needed(count_) ||
           size_.rows < rows_needed(count_);
  }

  // Counts the time up to `until`, where the clock runs, making each move
  // whose time has come.
  void count_time(std::int64_t until) {
    if (until <= counted_) {
      return;
    }
    if (running() && made_ < moves_) {
      // An hour at most at once, so that the sum cannot overflow: an hour
      // of nanoseconds at the fastest is 3.6e18, and the progress below
      // one_move before it, far below 2^64. The moves of 12 disks take
      // 4095 s at the slowest; a longer wait is a clock gone wrong. Each
      // move made takes one_move off, and the last one ends the counting,
      // so the progress is below one_move again while moves are left.
      constexpr std::int64_t an_hour = 3600 * nanoseconds_a_second;
      const std::int64_t elapsed = std::min(until - counted_, an_hour);
      progress_ += static_cast<std::uint64_t>(elapsed) * speed_;
      while (progress_ >= one_move && made_ < moves_) {
        progress_ -= one_move;
        make_move();
      }
    }
    counted_ = until;
  }

  void make_move() {
    const int disk = pegs_.move(next_.from, next_.to);
    shown_.moved(pegs_, next_.from, next_.to, disk);
    ++made_;
    if (made_ < moves_) {
      next_ = pegs_.hint();
      move_ = flight_of(pegs_, next_.from, next_.to);
    }
  }

  void draw() {
    screen_.begin(enter_, whole_, size_.columns);
    if (too_small()) {
      const too_small_text text =
          too_small_lines(count_, size_.columns, size_.rows);
      for (std::size_t line = 0; line < text.count; ++line) {
        screen_.row(static_cast<int>(line) + 1, text.lines[line].view());
      }
    } else {
      const int step = step_at(progress_, steps_of(move_));
      for (int row = 1; row <= count_ + base_rows_below_pegs; ++row) {
        screen_.row(row, pegs_row(shown_, move_, step, row, buffer_));
      }
      screen_.row(count_ + empty_row_below_pegs, {});
      screen_.row(
          count_ + status_row_below_pegs,
          status_line(made_ + 1, moves_, move_.from, move_.to, paused_).view());
      screen_.row(count_ + keys_row_below_pegs,
                  keys_line(speed_, keys_).view());
    }
    if (!screen_.frame().empty()) {
      host_.write(screen_.frame());
    }
    enter_ = false;
    whole_ = false;
    changed_ = false;
  }

  Host& host_;
  tower& pegs_;
  picture& shown_;
  int count_;
  std::uint64_t moves_;
  std::uint64_t made_ = 0;
  best_move next_;
  flight move_;
  // How far the move in flight has gone (see one_move).
  std::uint64_t progress_ = 0;
  std::uint32_t speed_;
  bool keys_;
  bool paused_ = false;
  platform::terminal_size size_{};
  // The clock of the moves counts from counted_ on, and stands still while
  // paused or too small (and while stopped: see resumed).
  std::int64_t start_;
  std::int64_t counted_;
  screen screen_;
  row_text buffer_;
  // The next frame switches to the alternate screen; draws every row.
  bool enter_ = true;
  bool whole_ = true;
  // Something came (a key, a resize, a resume) that no frame has shown.
  bool changed_ = false;
};

}  // namespace animate_detail

template <class Host>
animated animate_moves(Host& host, tower& pegs, picture& shown,
                       std::uint32_t speed, bool keys) {
  return animate_detail::animation<Host>(host, pegs, shown, speed, keys).run();
}

}  // namespace hanoi
