#include "animate.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "moves.h"
#include "output.h"
#include "picture.h"
#include "platform.h"
#include "tower.h"

namespace hanoi {
namespace {

constexpr std::int64_t nanoseconds_a_second = 1'000'000'000;
constexpr std::int64_t frames_a_second = 60;

// The size taken where the terminal's cannot be told.
constexpr platform::terminal_size usual_size{80, 24};

// The sequences of a frame, and no others.
constexpr std::string_view enter_screen = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view erase_screen = "\x1b[2J";
constexpr std::string_view erase_line = "\x1b[K";

std::string cursor_at(int row) { return "\x1b[" + std::to_string(row) + ";1H"; }

// Where peg `p`'s field starts in a row, from 0, in a tower of `count`.
std::size_t field_start(int count, peg p) {
  return static_cast<std::size_t>(p) *
         static_cast<std::size_t>(field_step(count));
}

// The column (from 1) of the centre of peg `p`'s field.
int centre_of(int count, peg p) { return p * field_step(count) + count + 1; }

// The screen's row of a disk at `height` (1 at the bottom) on a peg.
int row_of(int count, int height) { return count + 3 - height; }

// The most keys read at once.
constexpr std::size_t most_keys = 256;

// Puts what `shown` draws for disk `disk` (0: the bare peg) in field `p` of
// `row`, and takes the blanks off its end.
void put_field(std::string& row, const picture& shown, peg p, int disk) {
  const std::size_t start = field_start(shown.count(), p);
  const std::string_view cells = shown.field(disk);
  if (row.size() < start + cells.size()) {
    row.resize(start + cells.size(), ' ');
  }
  row.replace(start, cells.size(), cells);
  row.erase(row.find_last_not_of(' ') + 1);
}

// "N moves" or "1 move".
std::string moves_of(std::uint64_t moves) {
  return std::to_string(moves) + (moves == 1 ? " move" : " moves");
}

// The frames as the terminal has been given them: each one writes the rows
// that differ from what it shows, or, whole, the screen erased and every
// row.
class screen {
 public:
  // A frame to come: `enter` switches to the alternate screen first;
  // `whole` draws every row.
  void begin(bool enter, bool whole) {
    frame_.clear();
    whole_ = whole || enter;
    if (enter) {
      frame_ += enter_screen;
    }
    if (whole_) {
      frame_ += erase_screen;
      shown_.clear();
    }
  }
  // Row `number` (from 1) of the frame, cut at `width` columns.
  void row(int number, std::string_view text, int width) {
    text = text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
    const auto at = static_cast<std::size_t>(number - 1);
    if (shown_.size() <= at) {
      shown_.resize(at + 1);
    }
    if (!whole_ && shown_[at] == text) {
      return;
    }
    shown_[at] = text;
    frame_ += cursor_at(number);
    frame_ += text;
    frame_ += erase_line;
  }
  // The frame, empty where nothing changed.
  [[nodiscard]] std::string_view frame() const { return frame_; }

 private:
  std::vector<std::string> shown_;
  std::string frame_;
  bool whole_ = false;
};

}  // namespace

flight flight_of(const tower& pegs, peg from, peg to) {
  return {pegs.count(), pegs.top(from),    from,
          to,           pegs.height(from), pegs.height(to)};
}

int rise_steps(const flight& move) { return move.count - move.from_height + 2; }

int across_steps(const flight& move) {
  const int pegs_apart =
      move.to > move.from ? move.to - move.from : move.from - move.to;
  return field_step(move.count) * pegs_apart;
}

int fall_steps(const flight& move) { return move.count - move.to_height + 1; }

int steps_of(const flight& move) {
  return rise_steps(move) + across_steps(move) + fall_steps(move);
}

place place_of(const flight& move, int step) {
  const int from_centre = centre_of(move.count, move.from);
  const int to_centre = centre_of(move.count, move.to);
  if (step <= rise_steps(move)) {
    return {row_of(move.count, move.from_height) - step, from_centre};
  }
  const int along = step - rise_steps(move);
  if (along <= across_steps(move)) {
    return {1, from_centre + (move.to > move.from ? along : -along)};
  }
  return {1 + along - across_steps(move), to_centre};
}

int step_at(std::uint64_t progress, int steps) {
  return static_cast<int>(progress * static_cast<std::uint64_t>(steps) /
                          one_move);
}

std::string_view pegs_row(const picture& shown, const flight& move, int step,
                          int row, std::string& buffer) {
  const place at = place_of(move, step);
  if (row == 1) {
    if (at.row != 1) {
      return {};
    }
    buffer.assign(static_cast<std::size_t>(at.column - move.disk - 1), ' ');
    buffer.append(shown.field(move.disk).substr(
        static_cast<std::size_t>(shown.count() - move.disk),
        static_cast<std::size_t>(2 * move.disk) + 1));
    return buffer;
  }
  const std::string_view text = shown.row(static_cast<std::size_t>(row - 2));
  // The row the disk has left shows its peg again; the row it is in shows
  // it in the field of the peg it is over.
  const bool left = step > 0 && row == row_of(move.count, move.from_height);
  const bool here = at.row == row;
  if (!left && !here) {
    return text;
  }
  buffer.assign(text);
  if (left) {
    put_field(buffer, shown, move.from, 0);
  }
  if (here) {
    put_field(buffer, shown, step <= rise_steps(move) ? move.from : move.to,
              move.disk);
  }
  return buffer;
}

std::string status_line(std::uint64_t number, std::uint64_t moves, peg from,
                        peg to, bool paused) {
  std::string line = "Move " + std::to_string(number) + " of " +
                     std::to_string(moves) + ": " + label_of(from) + " to " +
                     label_of(to);
  if (paused) {
    line += " (paused)";
  }
  return line;
}

std::string keys_line(std::uint32_t speed, bool keys) {
  std::string line = "Speed: " + moves_of(speed) + " a second.";
  if (keys) {
    line += " + faster, - slower, space pauses, q stops.";
  }
  return line;
}

std::string too_small_line(int count) {
  return "The terminal is too small: the pegs need " +
         std::to_string(columns_needed(count)) + " columns and " +
         std::to_string(rows_needed(count)) + " rows.";
}

namespace {

// One animation: the moves made and the one in flight, the clock that
// paces them, and the frames that show them.
class animation {
 public:
  animation(animation_host& host, tower& pegs, picture& shown,
            std::uint32_t speed, bool keys)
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
      const animation_host::event woke = host_.wait_until(wake_at(deadline));
      const std::int64_t now = host_.now();
      if (!take(woke, now)) {
        return {made_, true};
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
      // due (the division is rounded down, and so are the times it gives).
      frame = (now - start_) * frames_a_second / nanoseconds_a_second;
      while (due(frame) <= now) {
        ++frame;
      }
    }
    return {made_, false};
  }

 private:
  // When frame `number` is due.
  [[nodiscard]] std::int64_t due(std::int64_t number) const {
    return start_ + number * nanoseconds_a_second / frames_a_second;
  }

  [[nodiscard]] bool running() const { return !paused_ && !too_small(); }

  // When to wake for the frame due at `deadline`: then, or at the moment
  // the last move is made, which ends the animation without waiting for
  // another frame.
  [[nodiscard]] std::int64_t wake_at(std::int64_t deadline) const {
    if (!running()) {
      return deadline;
    }
    const std::uint64_t left = (moves_ - made_) * one_move - progress_;
    const std::int64_t finish =
        counted_ + static_cast<std::int64_t>((left + speed_ - 1) / speed_);
    return std::min(deadline, finish);
  }

  // Takes what ended a wait at `now`; false when the user stopped.
  bool take(animation_host::event woke, std::int64_t now) {
    switch (woke) {
      case animation_host::event::keys:
        count_time(now);
        return take_keys(host_.keys());
      case animation_host::event::resized:
        // Drawn whole: from the pegs to the one line of a small terminal,
        // or back, or whatever the terminal did to the screen.
        count_time(now);
        read_size();
        whole_ = true;
        return true;
      case animation_host::event::resumed:
        // The time it was stopped is not counted.
        counted_ = std::max(counted_, now);
        read_size();
        enter_ = true;
        return true;
      case animation_host::event::deadline:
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

  // The move in flight keeps the time it has gone, at the new speed.
  void set_speed(std::uint32_t speed) {
    progress_ = progress_ * speed / speed_;
    speed_ = speed;
  }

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
    if (running()) {
      // An hour at most at once, so that the product cannot overflow: the
      // moves of 12 disks take 4095 s at the slowest.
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
    pegs_.move(next_.from, next_.to);
    shown_.moved(pegs_, next_.from, next_.to);
    ++made_;
    if (made_ < moves_) {
      next_ = pegs_.hint();
      move_ = flight_of(pegs_, next_.from, next_.to);
    }
  }

  void draw() {
    screen_.begin(enter_, whole_);
    if (too_small()) {
      screen_.row(1, too_small_line(count_), size_.columns);
    } else {
      const int step = step_at(progress_, steps_of(move_));
      for (int row = 1; row <= count_ + base_rows_below_pegs; ++row) {
        screen_.row(row, pegs_row(shown_, move_, step, row, buffer_),
                    size_.columns);
      }
      screen_.row(count_ + empty_row_below_pegs, {}, size_.columns);
      screen_.row(count_ + status_row_below_pegs,
                  status_line(made_ + 1, moves_, move_.from, move_.to, paused_),
                  size_.columns);
      screen_.row(count_ + keys_row_below_pegs, keys_line(speed_, keys_),
                  size_.columns);
    }
    if (!screen_.frame().empty()) {
      host_.write(screen_.frame());
    }
    enter_ = false;
    whole_ = false;
  }

  animation_host& host_;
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
  std::string buffer_;
  // The next frame switches to the alternate screen; draws every row.
  bool enter_ = true;
  bool whole_ = true;
};

}  // namespace

animated animate_moves(animation_host& host, tower& pegs, picture& shown,
                       std::uint32_t speed, bool keys) {
  return animation(host, pegs, shown, speed, keys).run();
}

namespace {

// The terminal, through the platform.
class terminal_host final : public animation_host {
 public:
  std::int64_t now() override { return platform::monotonic_now(); }

  event wait_until(std::int64_t deadline) override {
    switch (platform::wait_until(deadline)) {
      case platform::wake::deadline:
        return event::deadline;
      case platform::wake::resized:
        return event::resized;
      case platform::wake::resumed:
        return event::resumed;
      case platform::wake::failed:
        fail("cannot wait for the terminal", platform::last_error());
      case platform::wake::keys:
        break;
    }
    const std::ptrdiff_t got = platform::read_keys(keys_.data(), keys_.size());
    if (got > 0) {
      size_ = static_cast<std::size_t>(got);
      return event::keys;
    }
    if (got == 0) {
      fail("cannot read standard input", "the terminal has gone");
    }
    const int error = platform::last_error();
    if (!platform::interrupted(error) && !platform::would_block(error)) {
      fail("cannot read standard input", error);
    }
    // Nothing after all: the caller waits again.
    return event::deadline;
  }

  std::string_view keys() override { return {keys_.data(), size_}; }

  platform::terminal_size size() override {
    return platform::size_of_terminal();
  }

  void write(std::string_view frame) override { write_out(frame); }

 private:
  std::array<char, most_keys> keys_{};
  std::size_t size_ = 0;
};

}  // namespace

void write_animated_moves(int count, std::uint32_t speed) {
  if (count < 1 || count > most_drawn || !platform::can_animate()) {
    write_drawn_moves(count);
    return;
  }
  const bool keys = platform::keys_can_be_read();
  if (const int error = platform::take_terminal(keys); error != 0) {
    fail("cannot take the terminal", error);
  }
  // The cursor on the line below the keys line, shown, and the alternate
  // screen left: on a terminal without one, what follows comes below the
  // last frame.
  const std::string leave =
      cursor_at(rows_needed(count) + 1) + "\x1b[?25h\x1b[?1049l";
  platform::set_screen_restore(leave);
  tower pegs(count);
  picture shown(pegs);
  terminal_host host;
  const animated result = animate_moves(host, pegs, shown, speed, keys);
  write_out(leave);
  platform::set_screen_restore({});
  platform::restore_terminal();
  shown.write();
  const std::uint64_t moves = fewest_moves(count);
  message out(write_out);
  if (result.stopped) {
    out << "Stopped after " << result.made << " of ";
  } else {
    out << "Moved " << static_cast<std::uint64_t>(count)
        << (count == 1 ? " disk" : " disks") << " to C in ";
  }
  out << moves << (moves == 1 ? " move.\n" : " moves.\n");
  out.send();
}

}  // namespace hanoi
