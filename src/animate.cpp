#include "animate.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "animate_loop.h"
#include "explain.h"
#include "keys.h"
#include "moves.h"
#include "output.h"
#include "picture.h"
#include "platform.h"
#include "speed.h"
#include "terminal_host.h"
#include "tower.h"

namespace hanoi {
namespace {

// The screen's rows: the flight row at the top, then the picture's.
constexpr int flight_row = 1;
constexpr int first_picture_row = flight_row + 1;

// The column (from 1) of the centre of peg `p`'s field.
int centre_of(int count, peg p) { return peg_layout{count}.centre(p) + 1; }

// The screen's row of a disk at `height` (1 at the bottom) on a peg.
int row_of(int count, int height) {
  return peg_layout{count}.row_of(height) + first_picture_row;
}

// The lines under the pegs, in their pieces, so that the longest of each
// (with the largest numbers it shows) is seen to fit in a row.
constexpr std::string_view move_words = "Move ";
constexpr std::string_view of_words = " of ";
constexpr std::string_view colon = ": ";
constexpr std::string_view to_words = " to ";
constexpr std::string_view paused_words = " (paused)";
constexpr std::string_view speed_words = "Speed: ";
constexpr std::string_view a_second = " a second.";
constexpr std::string_view key_words =
    " + faster, - slower, space pauses, q stops.";
constexpr std::string_view too_small_words =
    "The terminal is too small: the pegs need ";
constexpr std::string_view columns_and = " columns and ";
constexpr std::string_view rows_end = " rows.";
constexpr std::string_view needs_words = "Needs ";
constexpr std::string_view recursion_needs_words = "The recursion needs ";

constexpr std::uint64_t most_moves = fewest_moves(most_drawn);
static_assert(move_words.size() + digits_of(most_moves) + of_words.size() +
                  digits_of(most_moves) + colon.size() + 1 + to_words.size() +
                  1 + paused_words.size() <=
              row_capacity);
static_assert(speed_words.size() + digits_of(fastest) +
                  moves_noun(fastest).size() + a_second.size() +
                  key_words.size() <=
              row_capacity);
static_assert(too_small_words.size() + digits_of(columns_needed(most_drawn)) +
                  columns_and.size() + digits_of(rows_needed(most_drawn)) +
                  rows_end.size() <=
              row_capacity);
static_assert(recursion_needs_words.size() + digits_of(most_rows) +
                  rows_end.size() <=
              row_capacity);
static_assert(explained_lines::longest_line <= row_capacity);
static_assert(needs_words.size() + digits_of(columns_needed(most_drawn)) + 1 +
                  digits_of(rows_needed(most_drawn)) + 1 <=
              row_capacity);

// Puts what `shown` draws for disk `disk` (0: the bare peg) in field `p` of
// `row`, and takes the blanks off its end.
void put_field(row_text& row, const picture& shown, peg p, int disk) {
  const auto start =
      static_cast<std::size_t>(peg_layout{shown.count()}.field_start(p));
  const std::string_view cells = shown.field(disk);
  if (row.size() < start + cells.size()) {
    row.resize(start + cells.size());
  }
  row.put(start, cells);
  row.trim();
}

}  // namespace

flight flight_of(const tower& pegs, peg from, peg to) {
  return {pegs.count(), pegs.top(from),    from,
          to,           pegs.height(from), pegs.height(to)};
}

int rise_steps(const flight& move) {
  return row_of(move.count, move.from_height) - flight_row;
}

int across_steps(const flight& move) {
  const int pegs_apart =
      move.to > move.from ? move.to - move.from : move.from - move.to;
  return peg_layout{move.count}.step() * pegs_apart;
}

// Down to the height above the disks of `to`.
int fall_steps(const flight& move) {
  return row_of(move.count, move.to_height + 1) - flight_row;
}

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
    return {flight_row, from_centre + (move.to > move.from ? along : -along)};
  }
  return {flight_row + along - across_steps(move), to_centre};
}

int step_at(std::uint64_t progress, int steps) {
  return static_cast<int>(progress * static_cast<std::uint64_t>(steps) /
                          one_move);
}

std::string_view pegs_row(const picture& shown, const flight& move, int step,
                          int row, row_text& buffer) {
  const place at = place_of(move, step);
  buffer.clear();
  if (row == flight_row) {
    if (at.row != flight_row) {
      return {};
    }
    buffer.resize(static_cast<std::size_t>(at.column - move.disk - 1));
    // The disk's cells, as its field in the picture has them.
    const std::string_view field = shown.field(move.disk);
    buffer << std::string_view(field.data() + (shown.count() - move.disk),
                               static_cast<std::size_t>(2 * move.disk) + 1);
    return buffer.view();
  }
  const std::string_view text =
      shown.row(static_cast<std::size_t>(row - first_picture_row));
  // The row the disk has left shows its peg again; the row it is in shows
  // it in the field of the peg it is over.
  const bool left = step > 0 && row == row_of(move.count, move.from_height);
  const bool here = at.row == row;
  if (!left && !here) {
    return text;
  }
  buffer << text;
  if (left) {
    put_field(buffer, shown, move.from, 0);
  }
  if (here) {
    put_field(buffer, shown, step <= rise_steps(move) ? move.from : move.to,
              move.disk);
  }
  return buffer.view();
}

row_text status_line(std::uint64_t number, std::uint64_t moves, peg from,
                     peg to, bool paused) {
  assert(number <= moves && moves <= most_moves);
  row_text line;
  line << move_words << number << of_words << moves << colon << label_of(from)
       << to_words << label_of(to);
  if (paused) {
    line << paused_words;
  }
  return line;
}

row_text keys_line(std::uint32_t speed, bool keys) {
  row_text line;
  assert(speed <= fastest);
  line << speed_words << std::uint64_t{speed} << moves_noun(speed) << a_second;
  if (keys) {
    line << key_words;
  }
  return line;
}

row_text too_small_line(int count) {
  assert(count <= most_drawn);
  row_text line;
  line << too_small_words << static_cast<std::uint64_t>(columns_needed(count))
       << columns_and << static_cast<std::uint64_t>(rows_needed(count))
       << rows_end;
  return line;
}

too_small_text too_small_lines(int count, int columns, int rows) {
  const row_text whole = too_small_line(count);
  const auto width = static_cast<std::size_t>(std::max(columns, 0));
  too_small_text text;
  std::string_view rest = whole.view();
  while (!rest.empty() && text.count < text.lines.size()) {
    // The first word, cut at the width, and each next one that fits after
    // a blank.
    std::size_t end = std::min(rest.find(' '), rest.size());
    std::size_t taken = std::min(end, width);
    while (end < rest.size()) {
      const std::size_t next = std::min(rest.find(' ', end + 1), rest.size());
      if (next > width) {
        break;
      }
      end = next;
      taken = end;
    }
    text.lines[text.count++] << rest.substr(0, taken);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  if (text.count > static_cast<std::size_t>(std::max(rows, 0))) {
    text = {};
    row_text& needs = text.lines[0];
    needs << needs_words << static_cast<std::uint64_t>(columns_needed(count))
          << 'x' << static_cast<std::uint64_t>(rows_needed(count)) << '.';
    needs.resize(std::min(needs.size(), width));
    text.count = 1;
  }
  return text;
}

solution_scene::solution_scene(tower& pegs, picture& shown, std::uint32_t speed,
                               bool keys, bool explain)
    : pegs_(pegs),
      shown_(shown),
      count_(pegs.count()),
      reader_(count_),
      moves_(fewest_moves(count_)),
      next_(pegs.hint()),
      move_(flight_of(pegs, next_.from, next_.to)),
      speed_(speed),
      keys_(keys),
      explain_(explain),
      rows_(rows_needed(count_)) {
  if (explain_) {
    path_ = path_of(count_, 1);
  }
}

std::string_view solution_scene::row(int number, row_text& buffer) const {
  if (number <= count_ + base_rows_below_pegs) {
    return pegs_row(shown_, move_, step_at(progress_, steps_of(move_)), number,
                    buffer);
  }
  buffer.clear();
  // Below the keys line, an empty row, then the panel.
  const int first_panel_row = rows_needed(count_) + 2;
  if (number == count_ + status_row_below_pegs) {
    buffer = status_line(made_ + 1, moves_, move_.from, move_.to, paused_);
  } else if (number == count_ + keys_row_below_pegs) {
    buffer = keys_line(speed_, keys_);
  } else if (number >= first_panel_row) {
    add_panel_line(buffer, static_cast<std::size_t>(number - first_panel_row));
  }
  return buffer.view();
}

void solution_scene::add_panel_line(row_text& buffer, std::size_t line) const {
  if (rows_ < explained_rows_needed(count_)) {
    // Only its first line has room.
    buffer << recursion_needs_words
           << static_cast<std::uint64_t>(explained_rows_needed(count_))
           << rows_end;
  } else if (line < path_.size()) {
    buffer << path_.line(line);
  }
  // Cut where the terminal ends, with no blank left at the end.
  buffer.resize(std::min(buffer.size(), columns_));
  buffer.trim();
}

void solution_scene::take_size(platform::terminal_size size, bool too_small) {
  columns_ = static_cast<std::size_t>(std::max(size.columns, 0));
  rows_ = rows_needed(count_);
  if (!explain_ || too_small) {
    return;
  }
  if (size.rows >= explained_rows_needed(count_)) {
    rows_ = explained_rows_needed(count_);
  } else if (size.rows >= rows_needed(count_) + 2) {
    // The empty row, and the one that says what the panel needs.
    rows_ = rows_needed(count_) + 2;
  }
}

std::int64_t solution_scene::time_to_rest() const {
  // A move's progress stays below one_move while moves are left (see
  // advance), so `left` cannot underflow: it is at most 4095 times
  // one_move, under 2^42, and what it leaves to wait is 4095 s at most (at
  // the slowest).
  const std::uint64_t left = (moves_ - made_) * one_move - progress_;
  return static_cast<std::int64_t>((left + speed_ - 1) / speed_);
}

void solution_scene::advance(std::int64_t elapsed) {
  // An hour of nanoseconds at the fastest is 3.6e18, and the progress
  // below one_move before it, far below 2^64. Each move made takes
  // one_move off, and the last one ends the counting, so the progress is
  // below one_move again while moves are left.
  progress_ += static_cast<std::uint64_t>(elapsed) * speed_;
  while (progress_ >= one_move && made_ < moves_) {
    progress_ -= one_move;
    make_move();
  }
}

void solution_scene::take_keys(std::string_view keys) {
  reader_.read(keys, [this](key typed) {
    if (!stopped_ && !typed.is_click()) {
      take_key(typed.byte());
    }
  });
}

// A change of speed leaves the move in flight where it is, its progress
// as it stands: it goes on at the new speed from now on (the loop counts
// the time up to the key at the old one before it gives the key).
void solution_scene::take_key(char key) {
  if (key == '+' || key == '=') {
    speed_ = std::min(speed_ * 2, fastest);
  } else if (key == '-') {
    speed_ = std::max(speed_ / 2, slowest);
  } else if (key == ' ') {
    paused_ = !paused_;
  } else if (key == 'q' || key == 'Q') {
    stopped_ = true;
  }
}

void solution_scene::make_move() {
  const int disk = pegs_.move(next_.from, next_.to);
  shown_.moved(pegs_, next_.from, next_.to, disk);
  ++made_;
  if (made_ < moves_) {
    next_ = pegs_.hint();
    move_ = flight_of(pegs_, next_.from, next_.to);
    if (explain_) {
      path_ = path_of(count_, made_ + 1);
    }
  }
}

void write_animated_moves(int count, std::uint32_t speed, bool explain) {
  if (count < 1 || count > most_drawn || !platform::can_animate()) {
    if (explain) {
      write_explained_moves(count, true);
    } else {
      write_drawn_moves(count);
    }
    return;
  }
  const bool keys = platform::keys_can_be_read();
  tower pegs(count);
  picture shown(pegs);
  solution_scene scene(pegs, shown, speed, keys, explain);
  play_on_terminal(scene, keys);
  const animated result = scene.result();
  shown.write();
  const std::uint64_t moves = fewest_moves(count);
  message out(write_out);
  if (result.stopped) {
    out << "Stopped after " << result.made << " of ";
  } else {
    out << "Moved " << static_cast<std::uint64_t>(count)
        << (count == 1 ? " disk" : " disks") << " to C in ";
  }
  out << moves << moves_noun(moves) << ".\n";
  out.send();
}

}  // namespace hanoi
