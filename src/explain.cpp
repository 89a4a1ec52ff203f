#include "explain.h"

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
  for_each_move('A', 'C', 'B', count,
                [&](std::string_view /*line*/, char from, char to) {
                  ++move;
                  // The headings and the move's line, in one write.
                  explained_lines lines = headings_at(count, move, from, to);
                  lines.add_move(move_depth(count, move), from, to);
                  write_out(lines.text());
                  if (draw) {
                    draw_move(pegs, shown, from, to);
                  }
                });
}

}  // namespace hanoi
