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

std::string cursor_at(int row) {
  return "\x1b[" + std::to_string(row) + ";1H";
}

// The columns of peg `p`'s field, from 0, in a tower of `count`.
std::size_t field_start(int count, peg p) {
  return static_cast<std::size_t>(p) * static_cast<std::size_t>(2 * count + 3);
}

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

flight flight::of(const tower& pegs, peg from, peg to) {
  return {pegs.count(), pegs.top(from), from,
          to,           pegs.height(from), pegs.height(to)};
}

place place_of(const flight& move, int step) {
  const int step_width = 2 * move.count + 3;
  const int from_centre = move.from * step_width + move.count + 1;
  const int to_centre = move.to * step_width + move.count + 1;
  const int rest_row = move.count + 3 - move.from_height;
  if (step <= move.up()) {
    return {rest_row - step, from_centre};
  }
  const int along = step - move.up();
  if (along <= move.across()) {
    return {1, from_centre + (move.to > move.from ? along : -along)};
  }
  return {1 + along - move.across(), to_centre};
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
    buffer.append(static_cast<std::size_t>(2 * move.disk + 1), '#');
    return buffer;
  }
  const std::string_view text = shown.row(static_cast<std::size_t>(row - 2));
  // The row the disk has left shows its peg again; the row it is in shows
  // it in the field of the peg it is over.
  const bool left = step > 0 && row == move.count + 3 - move.from_height;
  const bool here = at.row == row;
  if (!left && !here) {
    return text;
  }
  buffer.assign(text);
  if (left) {
    put_field(buffer, shown, move.from, 0);
  }
  if (here) {
    put_field(buffer, shown, step <= move.up() ? move.from : move.to,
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

animated animate_moves(animation_host& host, tower& pegs, picture& shown,
                       std::uint32_t speed, bool keys) {
  using event = animation_host::event;
  const int count = pegs.count();
  const std::uint64_t moves = fewest_moves(count);
  std::uint64_t made = 0;
  // How far the move in flight has gone (see one_move).
  std::uint64_t progress = 0;
  best_move next = pegs.hint();
  flight move = flight::of(pegs, next.from, next.to);
  bool paused = false;
  platform::terminal_size size{};
  const auto read_size = [&host, &size] {
    size = host.size();
    if (size.columns == 0 && size.rows == 0) {
      size = usual_size;
    }
  };
  read_size();
  const auto too_small = [&size, count] {
    return size.columns < columns_needed(count) ||
           size.rows < rows_needed(count);
  };

  // The clock of the moves: it counts from `counted` on, and stands still
  // while paused or too small (and while stopped: see resumed).
  const std::int64_t start = host.now();
  std::int64_t counted = start;
  const auto count_time = [&](std::int64_t until) {
    if (until <= counted) {
      return;
    }
    if (!paused && !too_small()) {
      // An hour at most at once, so that the product cannot overflow: the
      // moves of 12 disks take 4095 s at the slowest.
      constexpr std::int64_t an_hour = 3600 * nanoseconds_a_second;
      const std::int64_t elapsed = std::min(until - counted, an_hour);
      progress += static_cast<std::uint64_t>(elapsed) * speed;
      while (progress >= one_move && made < moves) {
        progress -= one_move;
        pegs.move(next.from, next.to);
        shown.moved(pegs, next.from, next.to);
        ++made;
        if (made < moves) {
          next = pegs.hint();
          move = flight::of(pegs, next.from, next.to);
        }
      }
    }
    counted = until;
  };
  const auto set_speed = [&](std::uint32_t faster) {
    progress = progress * faster / speed;
    speed = faster;
  };

  screen terminal;
  std::string buffer;
  bool enter = true;
  bool whole = true;
  const auto draw = [&] {
    terminal.begin(enter, whole);
    if (too_small()) {
      terminal.row(1, too_small_line(count), size.columns);
    } else {
      const int step = step_at(progress, move.steps());
      for (int row = 1; row <= count + 4; ++row) {
        terminal.row(row, pegs_row(shown, move, step, row, buffer),
                     size.columns);
      }
      terminal.row(count + 5, {}, size.columns);
      terminal.row(count + status_row_below_pegs,
                   status_line(made + 1, moves, move.from, move.to, paused),
                   size.columns);
      terminal.row(count + screen_rows_below_pegs, keys_line(speed, keys),
                   size.columns);
    }
    if (!terminal.frame().empty()) {
      host.write(terminal.frame());
    }
    enter = false;
    whole = false;
  };

  draw();
  std::int64_t frame = 1;
  const auto due = [start](std::int64_t number) {
    return start + number * nanoseconds_a_second / frames_a_second;
  };
  while (made < moves) {
    const std::int64_t deadline = due(frame);
    std::int64_t until = deadline;
    if (!paused && !too_small()) {
      // The moment the last move is made, which ends the animation
      // without waiting for another frame.
      const std::uint64_t left = (moves - made) * one_move - progress;
      const std::int64_t finish =
          counted + static_cast<std::int64_t>((left + speed - 1) / speed);
      until = std::min(until, finish);
    }
    const event woke = host.wait_until(until);
    const std::int64_t now = host.now();
    if (woke == event::keys) {
      count_time(now);
      for (const char key : host.keys()) {
        if (key == '+' || key == '=') {
          set_speed(std::min(speed * 2, fastest));
        } else if (key == '-') {
          set_speed(std::max(speed / 2, slowest));
        } else if (key == ' ') {
          paused = !paused;
        } else if (key == 'q' || key == 'Q') {
          return {made, true};
        }
      }
    } else if (woke == event::resized) {
      // Drawn whole: from the pegs to the one line of a small terminal, or
      // back, or anything the terminal did to the screen.
      count_time(now);
      read_size();
      whole = true;
    } else if (woke == event::resumed) {
      // The time it was stopped is not counted.
      counted = std::max(counted, now);
      read_size();
      enter = true;
    }
    if (now < deadline) {
      count_time(now);
      continue;
    }
    count_time(deadline);
    if (made == moves) {
      break;
    }
    draw();
    // A late frame is drawn at once; the next is the next one not yet due
    // (the division is rounded down, and so are the times it gives).
    frame = (now - start) * frames_a_second / nanoseconds_a_second;
    while (due(frame) <= now) {
      ++frame;
    }
  }
  return {made, false};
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
  std::array<char, 256> keys_{};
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
