// explain.h: the solution shown as the recursion makes it. Every move line
// stands inside the smaller tower it belongs to: a tower of m disks from X
// to Y via Z is its heading, "Move m disks from X to Y via Z:", then its
// m - 1 disks from X to Z via Y, its largest disk from X to Y, and its
// m - 1 disks from Z to Y via X, each part one level deeper (two blanks a
// level); a part of one disk is its move line alone. The whole tower of n
// disks, A to C via B, is at depth 0.
//
// Two pure parts, which take the move's number rather than a second
// generator of moves: the headings that begin at a move, with the depth of
// its line, for the list; and the path of a move (the headings of the
// towers that hold it, then its line), for a panel that shows the move in
// flight. And the writer of the list, with or without the pictures of
// --draw, for the dialogue's turn to call.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output.h"
#include "picture.h"

namespace hanoi {

// The most disks whose recursion is shown: as many as are drawn.
inline constexpr int most_explained = most_drawn;

// The line for counts above most_explained, written out; the tests hold
// the two together.
inline constexpr std::string_view not_explained =
    "The recursion is shown only for 12 disks or fewer.\n";

// The longest text of a line, without its blanks and its line end: the
// heading of the most disks.
inline constexpr std::string_view longest_heading =
    "Move 12 disks from A to C via B:";
static_assert(longest_heading.size() ==
              std::string_view("Move  disks from A to C via B:").size() +
                  digits_of(most_explained));
using line_text = fixed_text<longest_heading.size()>;

// A line of the solution: its depth (two blanks a level) and its text
// without the blanks and without a line end.
struct explained_line {
  int depth;
  line_text text;
};

// A few lines of the solution, in order: the headings that begin at a move
// (at most one for each size of tower, most_explained - 1 of them), or a
// move's path (at most most_explained headings and the move's line).
class explained_lines {
 public:
  static constexpr std::size_t capacity = most_explained + 1;

  // Appends the heading of the tower of `disks` disks from `from` to `to`
  // via `via`, at `depth`.
  void add_heading(int depth, int disks, char from, char to, char via);
  // Appends the line of the move from `from` to `to`, at `depth`.
  void add_move(int depth, char from, char to);

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] const explained_line& operator[](std::size_t at) const {
    assert(at < size_);
    return lines_[at];
  }
  [[nodiscard]] const explained_line* begin() const { return lines_.data(); }
  [[nodiscard]] const explained_line* end() const {
    return lines_.data() + size_;
  }

 private:
  explained_line& added(int depth);

  std::array<explained_line, capacity> lines_;
  std::size_t size_ = 0;
};

// The headings, outermost first, of the towers that begin at move `move`
// (from 1) of the solution of `count` disks (1 to most_explained), whose
// pegs are `from` and `to` (labels, as the generator gives them).
explained_lines headings_at(int count, std::uint64_t move, char from, char to);

// The depth of the line of move `move` of the solution of `count` disks.
int move_depth(int count, std::uint64_t move);

// The path of move `move` (1 to 2^count - 1) of the solution of `count`
// disks (1 to most_explained): the headings of the towers that hold it,
// outermost first, then its own line.
explained_lines path_of(int count, std::uint64_t move);

// The widest line of any path of `count` disks, blanks included: the
// heading of a tower of 2 disks, at depth count - 2; for 1 disk, the
// heading of the whole tower.
constexpr int widest_path_line(int count) {
  constexpr int two_disks = 31;  // "Move 2 disks from A to B via C:"
  constexpr int one_disk = 30;   // "Move 1 disk from A to C via B:"
  return count == 1 ? one_disk : 2 * (count - 2) + two_disks;
}

// Writes the moves of `count` disks from A to C over B as the recursion
// makes them, each line the moment it is known; with `draw`, each move
// line followed at once by the picture of the tower after it, and the
// picture at the start before them, as write_drawn_moves writes them.
// Beyond most_explained it writes not_explained (with `draw`, not_drawn
// first) and then the moves alone. Writes nothing when count < 1.
void write_explained_moves(int count, bool draw);

}  // namespace hanoi
