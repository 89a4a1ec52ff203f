// play_floor: the floor that hanoi --play is measured against, for the
// solver's own move list of COUNT disks, 13 to 64 (no picture), piped in
// after COUNT and followed by 0. It reads standard input with read(2) in
// 64 KiB blocks, takes the count from the first line and each move as the
// solver writes it ("X to Y"), writes "Move K: " in one write(2) before
// each (its number counted up in place), checks and makes the move on
// three 64-bit masks (the lowest bit set is the top disk), and writes
// every other line that hanoi --play writes for that input, byte for
// byte and write for write. Any other input ends it with status 2.

#include <unistd.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int bad_input = 2;

void put(std::string_view text) {
  if (::write(STDOUT_FILENO, text.data(), text.size()) !=
      static_cast<ssize_t>(text.size())) {
    ::_exit(1);
  }
}

void put_banner_and_question() {
  put("\n");
  put("\n");
  put("Let's play with the Tower of Hanoi puzzle with three pegs:\n");
  put("Source peg is A, Medium peg is B, the destination peg is C.\n");
  put("\n");
  put("What is the number of disks initially on A? ");
}

// Standard input, a block at a time.
class input {
 public:
  // The next line, without its LF; false at the end of the input.
  bool line(std::string_view& text) {
    for (;;) {
      const char* const first = block_.data() + begin_;
      const auto* const end =
          static_cast<const char*>(std::memchr(first, '\n', end_ - begin_));
      if (end != nullptr) {
        text = {first, static_cast<std::size_t>(end - first)};
        begin_ += text.size() + 1;
        return true;
      }
      // A line that a block cuts goes to the start, and the block fills up.
      std::memmove(block_.data(), first, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      const ssize_t got =
          ::read(STDIN_FILENO, block_.data() + end_, block_.size() - end_);
      if (got <= 0) {
        return false;
      }
      end_ += static_cast<std::size_t>(got);
    }
  }

 private:
  static constexpr std::size_t block_size = 64 * 1024;
  std::array<char, block_size> block_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

int main() {
  input in;
  std::string_view line;
  put_banner_and_question();
  if (!in.line(line)) {
    return bad_input;
  }
  const int count = std::stoi(std::string(line));
  constexpr int fewest_undrawn = 13;
  constexpr int most = 64;
  if (count < fewest_undrawn || count > most) {
    return bad_input;
  }
  put("\n");
  put("Move the disks one by one from A to C, never a larger disk on a "
      "smaller one.\n");
  put("Type a move as two peg letters, such as AC; ? for a hint, q to give "
      "up.\n");
  put("\n");
  put("The pegs are drawn only for 12 disks or fewer.\n");
  std::array<std::uint64_t, 3> pegs{
      ~std::uint64_t{0} >> static_cast<unsigned>(most - count), 0, 0};
  // "Move " and the digits, right-aligned, then ": ".
  std::array<char, 27> prompt{};
  std::size_t first = prompt.size() - 8;
  std::memcpy(prompt.data() + first, "Move 1: ", 8);
  std::uint64_t moves = 0;
  for (;;) {
    put({prompt.data() + first, prompt.size() - first});
    if (!in.line(line) || line.size() != 6 || line.substr(1, 4) != " to ") {
      return bad_input;
    }
    const auto from = static_cast<std::size_t>(line[0] - 'A');
    const auto to = static_cast<std::size_t>(line[5] - 'A');
    if (from > 2 || to > 2 || from == to || pegs[from] == 0 ||
        (pegs[to] != 0 &&
         std::countr_zero(pegs[to]) < std::countr_zero(pegs[from]))) {
      return bad_input;
    }
    const std::uint64_t disk = pegs[from] & (~pegs[from] + 1);
    pegs[from] &= ~disk;
    pegs[to] |= disk;
    ++moves;
    if (pegs[2] == (~std::uint64_t{0} >> static_cast<unsigned>(most - count))) {
      break;
    }
    std::size_t digit = prompt.size() - 3;
    while (prompt[digit] == '9') {
      prompt[digit--] = '0';
    }
    if (prompt[digit] == ' ') {
      prompt[digit] = '1';
      --first;
      std::memcpy(prompt.data() + first, "Move ", 5);
    } else {
      ++prompt[digit];
    }
  }
  const std::string solved =
      "Solved in " + std::to_string(moves) + " moves, the fewest there are.\n";
  put(solved);
  put_banner_and_question();
  if (!in.line(line) || line != "0") {
    return bad_input;
  }
  put("\n");
  return 0;
}
