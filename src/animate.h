// animate.h: --animate: the solution of at most 12 disks played out on the
// terminal, in one picture that stays in place: each disk lifted off its
// peg, carried along the row above the pegs and set down, at a pace the
// keys change. Where the terminal cannot show it, the turn is --draw's.
// The pure parts (where a disk is at a given time, what each row of the
// screen shows then, and the solution as a scene: what it shows, what the
// keys do, whether it moves) are apart from the loop of clock, keys and
// signals (animate_loop.h), which takes its clock, its wait and its writes
// through an interface.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "explain.h"
#include "keys.h"
#include "output.h"
#include "picture.h"
#include "platform.h"
#include "tower.h"

namespace hanoi {

// A row of the screen: room for the widest of the picture's rows (79
// columns) and of the lines under them (see animate.cpp), and more.
inline constexpr std::size_t row_capacity = 96;
static_assert(static_cast<std::size_t>(widest_layout.row_width()) <=
              row_capacity);
using row_text = fixed_text<row_capacity>;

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

// The steps of a move: up to the flight row (count - from_height + 2),
// along it (the layout's step from field to field for each peg it passes),
// and down (count - to_height + 1). Step 0 is the disk at rest on `from`,
// step steps_of() at rest on `to`.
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
  return peg_layout{count}.row_width();
}
inline constexpr int rows_needed(int count) {
  return count + keys_row_below_pegs;
}
// With --explain, below the keys line: an empty row, then the panel, the
// path of the move in flight (see path_of in explain.h), which takes as
// many rows as the deepest path has lines: count for 2 disks or more, 2
// for 1 disk. 32 rows for 12 disks.
inline constexpr int panel_rows(int count) { return std::max(count, 2); }
inline constexpr int explained_rows_needed(int count) {
  return rows_needed(count) + 1 + panel_rows(count);
}
// The most rows a scene shows, which the screen keeps.
inline constexpr int most_rows = explained_rows_needed(most_drawn);

// Row `row` (1 to count + 4) of the screen while `move` is at `step`, with
// `shown` the picture of the tower before the move: the picture's row with
// the disk where it is and not in its stack, without trailing blanks.
// `buffer` holds what is returned where the row differs from the
// picture's.
std::string_view pegs_row(const picture& shown, const flight& move, int step,
                          int row, row_text& buffer);

// "Move K of m: X to Y", " (paused)" after it while paused.
row_text status_line(std::uint64_t number, std::uint64_t moves, peg from,
                     peg to, bool paused);

// "Speed: S moves a second.", and the keys after it where they are read.
row_text keys_line(std::uint32_t speed, bool keys);

// What a terminal too small for `count` disks is told, as one line.
row_text too_small_line(int count);

// too_small_line as the rows of a terminal `columns` wide and `rows` high
// show it: broken at its blanks into lines that each fit the width (a word
// wider than the terminal is cut), from row 1 down; or, where those lines
// are more than the rows, the one line "Needs CxR.", cut at the width.
// One line a word at most: the line has 13 words.
inline constexpr std::size_t most_too_small_lines = 13;
struct too_small_text {
  std::array<row_text, most_too_small_lines> lines{};
  std::size_t count = 0;
};
too_small_text too_small_lines(int count, int columns, int rows);

// How an animation ended: the moves made, and whether the user stopped it.
struct animated {
  std::uint64_t made;
  bool stopped;
};

// The solution of the tower `pegs` shows at the start (all its disks on A)
// played out at `speed` moves a second, as a scene of the loop in
// animate_loop.h: `pegs` and `shown` are told of each move as it is made,
// and the keys line names the keys where `keys`. Space pauses, + (or =)
// and - change the speed, q stops; a sequence (an arrow, a function key,
// a click) is read whole and does nothing. Where `explain`, the panel
// below the keys line shows the path of the move the status line names,
// on a terminal with the rows for it; on one with the rows for the pegs
// but not for the panel, the row below the empty one says how many rows
// the panel needs.
class solution_scene {
 public:
  solution_scene(tower& pegs, picture& shown, std::uint32_t speed, bool keys,
                 bool explain);

  [[nodiscard]] int count() const { return count_; }
  // Its keys are typed only.
  [[nodiscard]] static bool takes_clicks() { return false; }
  // The rows it shows on the terminal last told of: rows_needed(count()),
  // and with `explain` those below the keys line that fit.
  [[nodiscard]] int rows() const { return rows_; }
  // Row `number` (1 to rows()) as it stands now; `buffer` holds what is
  // returned where the row is not the picture's own.
  std::string_view row(int number, row_text& buffer) const;
  // The moves go on unless paused.
  [[nodiscard]] bool moving() const { return !paused_; }
  // While moving, the nanoseconds until the last move is made.
  [[nodiscard]] std::int64_t time_to_rest() const;
  // `elapsed` nanoseconds (an hour at most) have gone while moving.
  void advance(std::int64_t elapsed);
  // Acts on each key the bytes complete, in turn, up to a q; a sequence
  // they leave unended goes on in the next bytes.
  void take_keys(std::string_view keys);
  // The last move made, or stopped.
  [[nodiscard]] bool done() const { return stopped_ || made_ == moves_; }
  // The terminal's size, and whether it shows the lines that say it is too
  // small: what rows() is, and where the rows below the keys line are cut.
  void take_size(platform::terminal_size size, bool too_small);
  [[nodiscard]] animated result() const { return {made_, stopped_}; }

 private:
  void take_key(char key);
  void make_move();
  // Line `line` (from 0) of the panel, added to `buffer`; where there is
  // no room for the panel, the line that says how many rows it needs.
  void add_panel_line(row_text& buffer, std::size_t line) const;

  tower& pegs_;
  picture& shown_;
  int count_;
  key_reader reader_;
  std::uint64_t moves_;
  std::uint64_t made_ = 0;
  best_move next_;
  flight move_;
  // How far the move in flight has gone (see one_move).
  std::uint64_t progress_ = 0;
  std::uint32_t speed_;
  bool keys_;
  bool explain_;
  // Where explain_, the path of the move in flight, kept from move to move.
  explained_lines path_;
  // The terminal's width, where the panel's rows are cut; until told, a
  // whole row.
  std::size_t columns_ = row_capacity;
  int rows_;
  bool paused_ = false;
  bool stopped_ = false;
};

// The turn of --animate for `count` disks: the animation where the
// terminal can show it and count is 1 to most_drawn; otherwise what
// write_drawn_moves writes, or with `explain`, what write_explained_moves
// writes with the pictures. Writes nothing when count < 1.
void write_animated_moves(int count, std::uint32_t speed, bool explain);

}  // namespace hanoi
