#include "tower.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <string_view>

#include "moves.h"
#include "output.h"

namespace hanoi {
namespace {

constexpr std::size_t widest_field = 2 * tower::most_disks + 1;
constexpr std::size_t widest_row = 3 * widest_field + 4;  // 79
// The rows, the base and the labels, each with its line end, and the empty
// line.
constexpr std::size_t largest_picture =
    (tower::most_disks + 1 + 2) * (widest_row + 1) + 1;

// The line "X to Y": where the labels stand.
constexpr std::size_t from_at = 0;
constexpr std::size_t to_at = 5;

std::size_t peg_of(char label) {
  assert(label >= 'A' && label <= 'C');
  return static_cast<std::size_t>(label - 'A');
}

// A picture put together in a fixed buffer.
class picture {
 public:
  void put(char c, std::size_t times = 1) {
    for (std::size_t i = 0; i < times; ++i) {
      text_[size_++] = c;
    }
  }
  // Ends the row: drops the blanks at its end and writes the line end.
  void end_row() {
    while (size_ > 0 && text_[size_ - 1] == ' ') {
      --size_;
    }
    put('\n');
  }
  [[nodiscard]] std::string_view text() const { return {text_.data(), size_}; }

 private:
  std::array<char, largest_picture> text_{};
  std::size_t size_ = 0;
};

}  // namespace

tower::tower(int count) : count_(count) {
  assert(count >= 1 && count <= most_disks);
  for (int i = 0; i < count; ++i) {
    disks_[0][static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(count - i);
  }
  heights_[0] = count;
}

void tower::move(char from, char to) {
  const std::size_t source = peg_of(from);
  const std::size_t destination = peg_of(to);
  assert(heights_[source] > 0 && heights_[destination] < count_);
  const std::uint8_t disk =
      disks_[source][static_cast<std::size_t>(--heights_[source])];
  disks_[destination][static_cast<std::size_t>(heights_[destination]++)] = disk;
}

void tower::draw() const {
  const auto n = static_cast<std::size_t>(count_);
  picture out;
  for (int row = count_; row >= 0; --row) {
    for (std::size_t peg = 0; peg < pegs; ++peg) {
      if (peg > 0) {
        out.put(' ', 2);
      }
      if (row < heights_[peg]) {
        const auto disk = static_cast<std::size_t>(
            disks_[peg][static_cast<std::size_t>(row)]);
        out.put(' ', n - disk);
        out.put('#', 2 * disk + 1);
        out.put(' ', n - disk);
      } else {
        out.put(' ', n);
        out.put('|');
        out.put(' ', n);
      }
    }
    out.end_row();
  }
  out.put('=', 3 * (2 * n + 1) + 4);
  out.end_row();
  out.put(' ', n);
  out.put('A');
  out.put(' ', 2 * n + 2);
  out.put('B');
  out.put(' ', 2 * n + 2);
  out.put('C');
  out.end_row();
  out.end_row();
  write_out(out.text());
}

void write_drawn_moves(int count) {
  if (count > tower::most_disks) {
    write_out("The pegs are drawn only for 12 disks or fewer.\n");
    move_disks('A', 'C', 'B', count);
    return;
  }
  if (count < 1) {
    return;
  }
  tower pegs(count);
  pegs.draw();
  for_each_move('A', 'C', 'B', count, [&pegs](std::string_view line) {
    write_out(line);
    pegs.move(line[from_at], line[to_at]);
    pegs.draw();
  });
}

}  // namespace hanoi
