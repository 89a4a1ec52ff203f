/*
 * Feeds the move generator's lines straight to standard output, each written before the next is
 * computed.
 */
#include "moves.h"

#include <string_view>

#include "output.h"

namespace hanoi {

void move_disks(char source, char destination, char spare, int count) {
  for_each_move(source, destination, spare, count,
                [](std::string_view line, char /*from*/, char /*to*/) {
                  // `line` already carries its newline.
                  write_out(line);
                });
}

}  // namespace hanoi
