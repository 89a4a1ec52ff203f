// animate_loop.h: the loop of the modes that stay in place on the
// terminal, in line, as a template over its host and its scene: the clock
// and the frames it paces, the waits, the terminal's size and the screen
// the frames are written to. A scene (the solution's, in animate.h) says
// what the screen shows, what the keys do and whether anything moves; the
// loop does the rest. Only the loop's users (animate.cpp) and their tests
// include it; the rest of the program takes --animate's turn from
// animate.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "animate.h"
#include "output.h"
#include "picture.h"
#include "platform.h"

namespace hanoi {

// What ended a wait of the loop's host. After `resumed` (the program went
// on after a stop) the screen has been left, and is entered again.
enum class animation_event { deadline, keys, resized, resumed };

// Plays `scene` on the screen until it is done: the first frame switches
// to the alternate screen, and once the scene is done the screen is left
// in one write (the rows below the keys line that the last frame showed
// erased, the cursor below the keys line, shown, the alternate screen
// left). Where the scene takes clicks, the terminal reports the mouse from
// the moment the screen is entered (again after a stop) until it is left.
// The caller ends the turn.
// What it takes from outside comes from `host`: the terminal's own in
// animate.cpp; a test gives one with a clock of its own. A Host has
//   std::int64_t now();  nanoseconds on a monotonic clock;
//   animation_event wait_until(std::optional<std::int64_t> deadline);
//       waits until now() reaches `deadline`, or something happens; with
//       no deadline, until something happens, however long that takes;
//   std::string_view keys();  the bytes typed, after a wait that said so;
//   platform::terminal_size size();  0 x 0 where it is unknown;
//   void write(std::string_view frame);  one frame, whole, in one write;
//   void set_screen_restore(std::string_view sequences);  what leaves the
//       screen on every way out but the loop's own end (a signal, a
//       failure, a stop), as platform::set_screen_restore; empty for
//       nothing.
// A Scene has
//   int count() const;  the disks it shows, which give the rows and
//       columns the terminal needs to show it (rows_needed,
//       columns_needed);
//   int rows() const;  the rows it shows, from rows_needed(count()) to
//       most_rows: those below rows_needed(count()) only where the
//       terminal has them, as it was last told (see take_size);
//   std::string_view row(int number, row_text& buffer) const;  row
//       `number`, 1 to rows(), as it stands, without trailing blanks; in
//       `buffer`, or in what the scene holds;
//   bool takes_clicks() const;  whether it acts on clicks: the terminal
//       reports the mouse while it is shown;
//   bool moving() const;  whether anything moves: its clock runs only
//       then, and only while the terminal is large enough;
//   std::int64_t time_to_rest() const;  while moving, the nanoseconds of
//       its clock until nothing moves any more;
//   void advance(std::int64_t elapsed);  its clock has run `elapsed`
//       nanoseconds, an hour at most, since it was last told;
//   void take_keys(std::string_view keys);  the bytes typed, as they came;
//   bool done() const;  whether it has ended, which ends the loop;
// and where it has it,
//   void take_size(platform::terminal_size size, bool too_small);  the
//       terminal's size, and whether it shows the lines that say it is too
//       small instead of the scene: at the start, at each resize and at
//       each resume; each is followed by a frame drawn whole.
// Whatever a key, a resize, a resume or the clock changes is drawn at the
// next frame's deadline; while nothing moves, once that frame is drawn,
// the loop waits without a time-out.
// (Template parameters rather than base classes with virtual functions,
// which would bring in the C++ library's type information at every
// start.)
template <class Host, class Scene>
void run_scene(Host& host, Scene& scene);

// The rest is the loop, in line, as a template over its host and scene.

namespace animate_detail {

inline constexpr std::int64_t nanoseconds_a_second = 1'000'000'000;
inline constexpr std::int64_t frames_a_second = 60;

// The size taken where the terminal's cannot be told.
inline constexpr platform::terminal_size usual_size{80, 24};

// The sequences of a frame, and no others.
inline constexpr std::string_view enter_screen = "\x1b[?1049h\x1b[?25l";
// The presses and releases of the mouse's buttons reported, in the SGR
// form (ESC [ < ...), and the same turned off, the other way round.
inline constexpr std::string_view mouse_on = "\x1b[?1000h\x1b[?1006h";
inline constexpr std::string_view mouse_off = "\x1b[?1006l\x1b[?1000l";
inline constexpr std::string_view erase_screen = "\x1b[2J";
inline constexpr std::string_view erase_line = "\x1b[K";

// The sequence that moves the cursor to the start of a row, around the
// row's number.
inline constexpr std::string_view cursor_to_row = "\x1b[";
inline constexpr std::string_view row_start = ";1H";

// A frame: the largest is the first, every row with its sequences.
inline constexpr std::size_t largest_frame = 4096;
static_assert(enter_screen.size() + mouse_on.size() + erase_screen.size() +
                  most_rows *
                      (cursor_to_row.size() + digits_of(most_rows) +
                       row_start.size() + row_capacity + erase_line.size()) <=
              largest_frame);
using frame_text = fixed_text<largest_frame>;

// Moves the cursor to the start of `row`.
template <std::size_t capacity>
void add_cursor_at(fixed_text<capacity>& text, int row) {
  text << cursor_to_row << static_cast<std::uint64_t>(row) << row_start;
}

// What leaves the screen: the cursor shown, the mouse's reports off where
// they were on, and the alternate screen left.
inline constexpr std::string_view show_cursor = "\x1b[?25h";
inline constexpr std::string_view leave_alternate = "\x1b[?1049l";
inline constexpr std::size_t longest_leave = 48;
static_assert(cursor_to_row.size() + digits_of(rows_needed(most_drawn) + 1) +
                  row_start.size() + show_cursor.size() + mouse_off.size() +
                  leave_alternate.size() <=
              longest_leave);
static_assert(longest_leave <= platform::most_screen_restore);
using leave_text = fixed_text<longest_leave>;

// What leaves the screen of a scene of `count` disks: the cursor on the
// line below the keys line, shown, the mouse off where `clicks` turned it
// on, and the alternate screen left: on a terminal without one, what
// follows comes below the last frame.
inline leave_text leaving(int count, bool clicks) {
  leave_text leave;
  add_cursor_at(leave, rows_needed(count) + 1);
  leave << show_cursor;
  if (clicks) {
    leave << mouse_off;
  }
  leave << leave_alternate;
  return leave;
}

// The frames as the terminal has been given them: each one writes the rows
// that differ from what it shows, or, whole, the screen erased and every
// row.
class screen {
 public:
  // Whether entering the screen turns the mouse's reports on.
  explicit screen(bool clicks) : clicks_(clicks) {}
  // A frame to come, of rows cut at `width` columns: `enter` switches to
  // the alternate screen first; `whole` draws every row.
  void begin(bool enter, bool whole, int width) {
    frame_.clear();
    width_ = static_cast<std::size_t>(std::max(width, 0));
    whole_ = whole || enter;
    if (enter) {
      frame_ << enter_screen;
      if (clicks_) {
        frame_ << mouse_on;
      }
    }
    if (whole_) {
      frame_ << erase_screen;
      for (row_text& row : shown_) {
        row.clear();
      }
    }
  }
  // Row `number` (from 1 to most_rows) of the frame.
  void row(int number, std::string_view text) {
    // Cut at the width, where a blank may come to stand at the end.
    text = {text.data(), std::min(text.size(), width_)};
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    row_text& shown = shown_[static_cast<std::size_t>(number - 1)];
    if (!whole_ && shown == text) {
      return;
    }
    shown.clear();
    shown << text;
    add_cursor_at(frame_, number);
    frame_ << text << erase_line;
  }
  // Sequences after the rows.
  void add(std::string_view sequences) { frame_ << sequences; }
  // The frame, empty where nothing changed.
  [[nodiscard]] std::string_view frame() const { return frame_.view(); }

 private:
  static_assert(most_too_small_lines <= most_rows);
  std::array<row_text, most_rows> shown_{};
  frame_text frame_;
  std::size_t width_ = 0;
  bool whole_ = false;
  bool clicks_;
};

// The loop: the scene, the clock that paces it, and the frames that show
// it.
template <class Host, class Scene>
class scene_loop {
 public:
  scene_loop(Host& host, Scene& scene)
      : host_(host),
        scene_(scene),
        start_(host.now()),
        counted_(start_),
        screen_(scene.takes_clicks()) {
    read_size();
  }

  // Plays the scene from the screen's first frame to its leaving, which
  // every other way out (a signal, a failure, a stop) writes too.
  void run() {
    const leave_text leave = leaving(scene_.count(), scene_.takes_clicks());
    host_.set_screen_restore(leave.view());
    play();
    // Ended after a resume and before the frame that enters the screen
    // again, it has been left already: twice would write the leaving on
    // the ordinary screen.
    if (!enter_) {
      write_leaving(leave.view());
    }
    host_.set_screen_restore({});
  }

 private:
  // Erases the rows below the keys line that the last frame showed, so
  // that where the terminal has no alternate screen nothing of them stays
  // under what follows, then leaves: in one write.
  void write_leaving(std::string_view leave) {
    screen_.begin(false, false, size_.columns);
    for (int row = rows_needed(scene_.count()) + 1; row <= drawn_rows_; ++row) {
      screen_.row(row, {});
    }
    screen_.add(leave);
    host_.write(screen_.frame());
  }

  void play() {
    draw();
    std::int64_t frame = 1;
    while (!scene_.done()) {
      const std::int64_t deadline = due(frame);
      const std::optional<std::int64_t> until = wake_at(deadline);
      const animation_event woke = host_.wait_until(until);
      const std::int64_t now = host_.now();
      take(woke, now);
      if (scene_.done()) {
        return;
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
      if (scene_.done()) {
        return;
      }
      draw();
      // A late frame is drawn at once; the next is the next one not yet
      // due.
      frame = next_frame(now);
    }
  }

  // When frame `number` is due: number / 60 s after the start, rounded
  // down. In whole seconds and the frames over them, so that no product
  // overflows however long the scene stands still: the sum is at most the
  // time of a clock reading and a frame.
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

  [[nodiscard]] bool running() const { return scene_.moving() && !too_small(); }

  // When to wake for the frame due at `deadline`: then, or at the moment
  // nothing moves any more (for the solution, its last move made, which
  // ends it without waiting for another frame). While nothing moves, once
  // a frame has shown what changed, at no time at all: only a key, a
  // resize or a signal changes anything then.
  [[nodiscard]] std::optional<std::int64_t> wake_at(
      std::int64_t deadline) const {
    if (!running()) {
      if (!changed_) {
        return std::nullopt;
      }
      return deadline;
    }
    // A clock reading and what the scene has left to move (69 minutes at
    // most for the solution of 12 disks at the slowest).
    return std::min(deadline, counted_ + scene_.time_to_rest());
  }

  // Takes what ended a wait at `now`.
  void take(animation_event woke, std::int64_t now) {
    switch (woke) {
      case animation_event::keys:
        count_time(now);
        changed_ = true;
        scene_.take_keys(host_.keys());
        return;
      case animation_event::resized:
        // Drawn whole: from the pegs to the lines of a small terminal, or
        // back, or whatever the terminal did to the screen.
        count_time(now);
        read_size();
        whole_ = true;
        changed_ = true;
        return;
      case animation_event::resumed:
        // The time it was stopped is not counted.
        counted_ = std::max(counted_, now);
        read_size();
        enter_ = true;
        changed_ = true;
        return;
      case animation_event::deadline:
        return;
    }
  }

  void read_size() {
    size_ = host_.size();
    if (size_.columns == 0 && size_.rows == 0) {
      size_ = usual_size;
    }
    if constexpr (requires { scene_.take_size(size_, false); }) {
      scene_.take_size(size_, too_small());
    }
  }

  [[nodiscard]] bool too_small() const {
    return size_.columns < columns_needed(scene_.count()) ||
           size_.rows < rows_needed(scene_.count());
  }

  // Counts the time up to `until`, where the clock runs: the scene is told
  // of it, and what it changes is drawn at the next frame.
  void count_time(std::int64_t until) {
    if (until <= counted_) {
      return;
    }
    if (running() && !scene_.done()) {
      // An hour at most at once, so that the scene's sums cannot overflow;
      // a longer wait is a clock gone wrong.
      constexpr std::int64_t an_hour = 3600 * nanoseconds_a_second;
      scene_.advance(std::min(until - counted_, an_hour));
      changed_ = true;
    }
    counted_ = until;
  }

  void draw() {
    screen_.begin(enter_, whole_, size_.columns);
    const int count = scene_.count();
    if (too_small()) {
      const too_small_text text =
          too_small_lines(count, size_.columns, size_.rows);
      for (std::size_t line = 0; line < text.count; ++line) {
        screen_.row(static_cast<int>(line) + 1, text.lines[line].view());
      }
      drawn_rows_ = 0;
    } else {
      drawn_rows_ = scene_.rows();
      for (int row = 1; row <= drawn_rows_; ++row) {
        screen_.row(row, scene_.row(row, buffer_));
      }
    }
    if (!screen_.frame().empty()) {
      host_.write(screen_.frame());
    }
    enter_ = false;
    whole_ = false;
    changed_ = false;
  }

  Host& host_;
  Scene& scene_;
  platform::terminal_size size_{};
  // The scene's clock counts from counted_ on, and stands still while
  // nothing moves or the terminal is too small (and while stopped: see
  // resumed).
  std::int64_t start_;
  std::int64_t counted_;
  screen screen_;
  row_text buffer_;
  // The scene's rows the last frame showed; none where it showed the
  // lines of a terminal too small.
  int drawn_rows_ = 0;
  // The next frame switches to the alternate screen; draws every row.
  bool enter_ = true;
  bool whole_ = true;
  // Something came (a key, a resize, a resume, the clock's time) that no
  // frame has shown.
  bool changed_ = false;
};

}  // namespace animate_detail

template <class Host, class Scene>
void run_scene(Host& host, Scene& scene) {
  animate_detail::scene_loop<Host, Scene>(host, scene).run();
}

}  // namespace hanoi
