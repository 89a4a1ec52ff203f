#include "explain.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "moves.h"
#include "output.h"
#include "picture.h"
#include "tower.h"

namespace hanoi {
namespace {

// The peg that is neither `one` nor `other`.
constexpr char third_peg(char one, char other) {
  return static_cast<char>('A' + 'B' + 'C' - one - other);
}

// The deepest line: a move of disk 1 or 2, at depth most_explained - 1.
constexpr int deepest = most_explained - 1;
constexpr std::string_view blanks = "                      ";
static_assert(blanks.size() == 2 * std::size_t{deepest});

// The blanks before a line at `depth`.
std::string_view indent(int depth) {
  assert(depth >= 0 && depth <= deepest);
  return blanks.substr(0, 2 * static_cast<std::size_t>(depth));
}

// What the list writes for one move: the headings that begin at it and its
// own line, each with its blanks and its line end.
constexpr std::size_t longest_line = blanks.size() + longest_heading.size() + 1;
using move_text = fixed_text<explained_lines::capacity * longest_line>;

}  // namespace

explained_line& explained_lines::added(int depth) {
  assert(size_ < capacity && depth >= 0 && depth <= deepest);
  explained_line& line = lines_[size_++];
  line.depth = depth;
  line.text.clear();
  return line;
}

void explained_lines::add_heading(int depth, int disks, char from, char to,
                                  char via) {
  assert(disks >= 1 && disks <= most_explained);
  added(depth).text << "Move " << static_cast<std::uint64_t>(disks)
                    << (disks == 1 ? " disk from " : " disks from ") << from
                    << " to " << to << " via " << via << ':';
}

void explained_lines::add_move(int depth, char from, char to) {
  added(depth).text << from << " to " << to;
}

explained_lines headings_at(int count, std::uint64_t move, char from, char to) {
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
  const char third = third_peg(from, to);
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

int move_depth(int count, std::uint64_t move) {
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

explained_lines path_of(int count, std::uint64_t move) {
  assert(count >= 1 && count <= most_explained && move >= 1 &&
         move <= fewest_moves(count));
  explained_lines path;
  // Down from the whole tower, into the part that holds the move, until
  // the move is the tower's own largest disk's, or a part of one disk.
  char from = 'A';
  char to = 'C';
  char via = 'B';
  std::uint64_t first = 1;
  for (int disks = count; disks >= 1; --disks) {
    const int depth = count - disks;
    const std::uint64_t middle = first + (std::uint64_t{1} << (disks - 1)) - 1;
    path.add_heading(depth, disks, from, to, via);
    if (move == middle) {
      path.add_move(depth + 1, from, to);
      return path;
    }
    if (disks == 2) {
      if (move < middle) {
        path.add_move(depth + 1, from, via);
      } else {
        path.add_move(depth + 1, via, to);
      }
      return path;
    }
    if (move < middle) {
      std::swap(to, via);
    } else {
      first = middle + 1;
      std::swap(from, via);
    }
  }
  // (Not reached: a tower of one disk is only ever the whole tower, whose
  // one move is its middle.)
  return path;
}

void write_explained_moves(int count, bool draw) {
  if (count > most_explained) {
    if (draw) {
      write_out(not_drawn);
    }
    write_out(not_explained);
    move_disks('A', 'C', 'B', count);
    return;
  }
  if (count < 1) {
    return;
  }
  tower pegs(count);
  picture shown(pegs);
  if (draw) {
    shown.write();
  }
  std::uint64_t move = 0;
  for_each_move(
      'A', 'C', 'B', count, [&](std::string_view line, char from, char to) {
        ++move;
        move_text text;
        for (const explained_line& heading :
             headings_at(count, move, from, to)) {
          text << indent(heading.depth) << heading.text.view() << '\n';
        }
        text << indent(move_depth(count, move)) << line;
        write_out(text.view());
        if (draw) {
          const peg taken_from = peg_labelled(from);
          const peg put_on = peg_labelled(to);
          const int disk = pegs.move(taken_from, put_on);
          shown.moved(pegs, taken_from, put_on, disk);
          shown.write();
        }
      });
}

}  // namespace hanoi
