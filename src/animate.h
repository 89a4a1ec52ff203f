// animate.h: --animate: the solution of at most 12 disks played out on the
// terminal, in one picture that stays in place: each disk lifted off its
// peg, carried along the row above the pegs and set down, at a pace the
// keys change. Where the terminal cannot show it, the turn is --draw's.
// The pure parts (where a disk is at a given time, and what each row of the
// screen shows then) are apart from the loop of clock, keys and signals,
// which takes its clock, its wait and its writes through an interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "picture.h"
#include "platform.h"
#include "tower.h"

namespace hanoi {

// The pace, in moves a second.
inline constexpr std::uint32_t slowest = 1;
inline constexpr std::uint32_t fastest = 1'000'000;
inline constexpr std::uint32_t default_speed = 2;

// How far a move has gone, in nanoseconds times moves a second: a move is
// made once its progress reaches one_move, so that S moves take one second.
inline constexpr std::uint64_t one_move = 1'000'000'000;

// One move as it is animated: disk `disk` of a tower of `count`, from peg
// `from`, where it stands at height `from_height` (1 at the bottom), to peg
// `to`, which holds `to_height` disks before it. The disk rises to the
// flight row, goes along it one column a step, and comes down.
struct flight {
  int count;
  int disk;
  peg from;
  peg to;
  int from_height;
  int to_height;
};

// The move of the top disk of `from` to `to` that `pegs` is about to make.
flight flight_of(const tower& pegs, peg from, peg to);

// From one peg's field to the next: the field, 2 count + 1 wide, and the
// blanks between two fields.
inline constexpr int blanks_between_fields = 2;
inline constexpr int field_step(int count) {
  return 2 * count + 1 + blanks_between_fields;
}

// The steps of a move: up to the flight row (count - from_height + 2),
// along it (a field step for each peg it passes), and down (count -
// to_height + 1). Step 0 is the disk at rest on `from`, step steps_of() at
// rest on `to`.
int rise_steps(const flight& move);
int across_steps(const flight& move);
int fall_steps(const flight& move);
int steps_of(const flight& move);

// Where the disk of a move is at step `step` (0 to steps()): the screen's
// row (1 the flight row, 2 the top row of the pegs) and the column of its
// centre (from 1).
struct place {
  int row;
  int column;
};
place place_of(const flight& move, int step);

// The step that `progress` (below one_move) has reached in a move of
// `steps` steps: floor(progress * steps / one_move).
int step_at(std::uint64_t progress, int steps);

// The screen of an animation of `count` disks, row by row, from 1: the
// flight row, the count + 1 rows of the pegs, the base and the labels (to
// count + base_rows_below_pegs), an empty row, the status line and the keys
// line.
inline constexpr int base_rows_below_pegs = 4;
inline constexpr int empty_row_below_pegs = base_rows_below_pegs + 1;
inline constexpr int status_row_below_pegs = empty_row_below_pegs + 1;
inline constexpr int keys_row_below_pegs = status_row_below_pegs + 1;
// Columns and rows that the pegs need: 79 by 19 for 12 disks.
inline constexpr int columns_needed(int count) {
  return 3 * field_step(count) - blanks_between_fields;
}
inline constexpr int rows_needed(int count) {
  return count + keys_row_below_pegs;
}

// Row `row` (1 to count + 4) of the screen while `move` is at `step`, with
// `shown` the picture of the tower before the move: the picture's row with
// the disk where it is and not in its stack, without trailing blanks.
// `buffer` holds what is returned where the row differs from the
// picture's.
std::string_view pegs_row(const picture& shown, const flight& move, int step,
                          int row, std::string& buffer);

// "Move K of m: X to Y", " (paused)" after it while paused.
std::string status_line(std::uint64_t number, std::uint64_t moves, peg from,
                        peg to, bool paused);

// "Speed: S moves a second.", and the keys after it where they are read.
std::string keys_line(std::uint32_t speed, bool keys);

// The only line shown where the terminal is too small for `count` disks.
std::string too_small_line(int count);

// What the animation loop takes from outside: the clock, the wait, the
// keys, the terminal's size and the writes. The terminal's own is in
// animate.cpp; a test gives one with a clock of its own.
class animation_host {
 public:
  // What ended a wait.
  enum class event { deadline, keys, resized, resumed };

  // Nanoseconds on a monotonic clock.
  virtual std::int64_t now() = 0;
  // Waits until now() reaches `deadline` or something happens.
  virtual event wait_until(std::int64_t deadline) = 0;
  // The keys typed, after a wait that said so; each byte is one key.
  virtual std::string_view keys() = 0;
  // The terminal's size; 0 x 0 where it is unknown.
  virtual platform::terminal_size size() = 0;
  // Writes one frame, whole, in one write.
  virtual void write(std::string_view frame) = 0;

 protected:
  animation_host() = default;
  ~animation_host() = default;
  animation_host(const animation_host&) = default;
  animation_host& operator=(const animation_host&) = default;
};

// How an animation ended: the moves made, and whether the user stopped it.
struct animated {
  std::uint64_t made;
  bool stopped;
};

// Animates the solution of the tower `pegs` shows at the start (all its
// disks on A) at `speed` moves a second, `pegs` and `shown` told of each
// move as it is made; reads keys when `keys`. Writes the frames only (the
// first one switches to the alternate screen); the caller ends the turn.
animated animate_moves(animation_host& host, tower& pegs, picture& shown,
                       std::uint32_t speed, bool keys);

// The turn of --animate for `count` disks: the animation where the
// terminal can show it and count is 1 to most_drawn; otherwise what
// write_drawn_moves writes. Writes nothing when count < 1.
void write_animated_moves(int count, std::uint32_t speed);

}  // namespace hanoi
