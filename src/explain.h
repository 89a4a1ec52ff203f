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

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The deepest line: a move of disk 1 or 2 of the most disks.
inline constexpr int deepest = most_explained - 1;

// A few lines of the solution, in order, as the list writes them, each
// with its blanks and its line end, in one buffer that goes out in one
// write: the headings that begin at a move (at most most_explained - 1)
// and the move's line, or a move's path (at most most_explained headings
// and the move's line).
class explained_lines {
 public:
  static constexpr std::size_t most_lines = most_explained + 1;
  static constexpr std::size_t longest_line =
      2 * std::size_t{deepest} + longest_heading.size() + 1;

  // Appends the heading of the tower of `disks` disks from `from` to `to`
  // via `via`, at `depth`.
  inline void add_heading(int depth, int disks, char from, char to, char via);
  // Appends the line of the move from `from` to `to`, at `depth`.
  inline void add_move(int depth, char from, char to);

  [[nodiscard]] std::size_t size() const { return size_; }
  // Line `at` (from 0), its blanks included, without its line end.
  [[nodiscard]] std::string_view line(std::size_t at) const {
    assert(at < size_);
    const std::size_t start = at == 0 ? 0 : ends_[at - 1];
    return {bytes_.data() + start, ends_[at] - 1 - start};
  }
  // The depth of line `at`.
  [[nodiscard]] int depth(std::size_t at) const {
    assert(at < size_);
    return depths_[at];
  }
  // Every line, each with its line end.
  [[nodiscard]] std::string_view text() const {
    return {bytes_.data(), size_ == 0 ? 0 : ends_[size_ - 1]};
  }

 private:
  // Begins a line at `depth` after the lines there are: its blanks.
  // Returns where its text goes.
  inline char* begin_line(int depth);
  // Ends the line at `depth` whose text ends before `end`.
  inline void end_line(int depth, char* end);

  // Each line in at most longest_line bytes.
  // (Filled before they are read: no zeros written at every move.)
  std::array<char, most_lines * longest_line> bytes_;
  // Where each line ends, after its line end, and its depth.
  std::array<std::size_t, most_lines> ends_;
  std::array<int, most_lines> depths_;
  std::size_t size_ = 0;
};

// The headings, outermost first, of the towers that begin at move `move`
// (from 1) of the solution of `count` disks (1 to most_explained), whose
// pegs are `from` and `to` (labels, as the generator gives them): the
// lines that come before its own, which the caller adds after them.
inline explained_lines headings_at(int count, std::uint64_t move, char from,
                                   char to);

// The depth of the line of move `move` of the solution of `count` disks.
constexpr int move_depth(int count, std::uint64_t move) {
  assert(count >= 1 && count <= most_explained && move >= 1);
  // Move k moves disk t = ctz(k) + 1. A tower of m >= 2 disks moves its
  // largest disk once, between its parts, one level below its heading; so
  // disk t >= 2 moves only there, in a tower of t disks at depth
  // count - t, and its line is at count - t + 1. Disk 1 moves only as a
  // part of one disk, in a tower of 2 at depth count - 2: at count - 1.
  // The whole tower of one disk is the exception, at depth 0 with its line
  // at 1.
  const int disk = std::countr_zero(move) + 1;
  return std::max(1, count + 1 - std::max(disk, 2));
}

// The path of move `move` (1 to 2^count - 1) of the solution of `count`
// disks (1 to most_explained): the headings of the towers that hold it,
// outermost first, then its own line.
explained_lines path_of(int count, std::uint64_t move);

// The widest line of any path of `count` disks, blanks included: the
// heading of a tower of 2 disks, at depth count - 2; for 1 disk, the
// heading of the whole tower.
constexpr int widest_path_line(int count) {
  constexpr auto two_disks = static_cast<int>(
      std::string_view("Move 2 disks from A to B via C:").size());
  constexpr auto one_disk = static_cast<int>(
      std::string_view("Move 1 disk from A to C via B:").size());
  return count == 1 ? one_disk : 2 * (count - 2) + two_disks;
}

// Writes the moves of `count` disks from A to C over B as the recursion
// makes them, each line the moment it is known; with `draw`, each move
// line followed at once by the picture of the tower after it, and the
// picture at the start before them, as write_drawn_moves writes them.
// Beyond most_explained it writes not_explained (with `draw`, not_drawn
// first) and then the moves alone. Writes nothing when count < 1.
void write_explained_moves(int count, bool draw);

// The rest is in line, as the list makes its lines at every move: each
// piece is copied where its text goes, at a size the compiler knows, so
// that a move costs little beside its write.

namespace explain_detail {

inline constexpr std::string_view blanks = "                      ";
static_assert(blanks.size() == 2 * std::size_t{deepest});

// A count of disks has at most two digits, the first of them a 1.
inline constexpr int ten = 10;
static_assert(most_explained < 2 * ten);

// Copies `piece` to `at`; returns the byte after it.
inline char* put(char* at, std::string_view piece) {
  std::memcpy(at, piece.data(), piece.size());
  return at + piece.size();
}
inline char* put(char* at, char piece) {
  *at = piece;
  return at + 1;
}

// The peg that is neither `one` nor `other`.
constexpr char third_peg(char one, char other) {
  return static_cast<char>('A' + 'B' + 'C' - one - other);
}

}  // namespace explain_detail

inline char* explained_lines::begin_line(int depth) {
  assert(size_ < most_lines && depth >= 0 && depth <= deepest);
  // All the blanks a line may have, and the text over those it has not:
  // one copy of a fixed size, which costs less than one of the size at
  // hand. They fit, as each line has longest_line bytes.
  char* const start = bytes_.data() + (size_ == 0 ? 0 : ends_[size_ - 1]);
  explain_detail::put(start, explain_detail::blanks);
  return start + 2 * static_cast<std::size_t>(depth);
}

inline void explained_lines::end_line(int depth, char* end) {
  *end = '\n';
  ends_[size_] = static_cast<std::size_t>(end + 1 - bytes_.data());
  depths_[size_] = depth;
  ++size_;
}

inline void explained_lines::add_heading(int depth, int disks, char from,
                                         char to, char via) {
  using explain_detail::put;
  assert(disks >= 1 && disks <= most_explained);
  char* at = put(begin_line(depth), "Move ");
  if (disks >= explain_detail::ten) {
    at = put(at, '1');
  }
  at = put(at, static_cast<char>('0' + disks % explain_detail::ten));
  at = put(at, disks == 1 ? std::string_view(" disk from ")
                          : std::string_view(" disks from "));
  at = put(put(put(put(put(at, from), " to "), to), " via "), via);
  end_line(depth, put(at, ':'));
}

inline void explained_lines::add_move(int depth, char from, char to) {
  using explain_detail::put;
  end_line(depth, put(put(put(begin_line(depth), from), " to "), to));
}

inline explained_lines headings_at(int count, std::uint64_t move, char from,
                                   char to) {
  assert(count >= 1 && count <= most_explained && move >= 1);
  explained_lines headings;
  // A tower of j disks takes 2^j - 1 moves. The whole tower begins at move
  // 1, and a tower of j disks that begins at move s has its two parts of
  // j - 1 begin at s and at s + 2^(j - 1), after the largest disk's move:
  // so the towers of j disks begin at moves 1, 1 + 2^j, 1 + 2 * 2^j, ...,
  // where move - 1 is a multiple of 2^j, that is, where j <= ctz(move - 1)
  // (every j, at move 1).
  const int largest = std::min(count, std::countr_zero(move - 1));
  // A part of one disk is its move line alone; a whole tower of one disk
  // has its heading.
  const int smallest = count == 1 ? 1 : 2;
  const char third = explain_detail::third_peg(from, to);
  for (int disks = largest; disks >= smallest; --disks) {
    // Each of them begins with this move, of the smallest disk: a tower of
    // j disks from X to Y via Z begins with X to Y where j is odd, and with
    // X to Z where j is even.
    const bool odd = (disks & 1) != 0;
    headings.add_heading(count - disks, disks, from, odd ? to : third,
                         odd ? third : to);
  }
  return headings;
}

}  // namespace hanoi
