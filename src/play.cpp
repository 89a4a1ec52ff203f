#include "play.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "moves.h"
#include "output.h"
#include "picture.h"
#include "reader.h"
#include "tower.h"

namespace hanoi {
namespace {

// What a move line that is not empty says, and for a move, its pegs.
enum class answer { move, hint, give_up, no_move };
struct judged {
  answer what;
  peg from = 0;
  peg to = 0;
};

// Reads a move line as it comes, a run of bytes at a time, in constant
// memory: blanks and tabs are left out, and only the first few bytes of
// what is left are kept, as no answer is longer than "XtoY".
class move_line {
 public:
  void operator()(std::string_view run) {
    // The solver's lines, "X to Y" with X and Y peg letters, come whole
    // in one run: they are judged at once.
    if (size_ == 0 && run.size() == solver_line.size() &&
        std::memcmp(run.data() + 1, solver_line.data() + 1, 4) == 0) {
      const int from = peg_named(run[0]);
      const int to = peg_named(run[5]);
      if (from >= 0 && to >= 0) {
        solver_move_ = {answer::move, from, to};
        size_ = most_kept + 1;
        return;
      }
    }
    // A count of its own, which the bytes stored cannot alias, so that it
    // stays in a register.
    std::size_t size = size_;
    if (size > most_kept) {
      // More of the line after a solver's line: its four bytes are kept
      // as they would have been.
      kept_ = {label_of(solver_move_.from), 't', 'o',
               label_of(solver_move_.to)};
      size = 4;
    }
    for (const char c : run) {
      if (c == ' ' || c == '\t') {
        continue;
      }
      // Past the longest answer the rest of the line changes nothing.
      if (size == most_kept) {
        break;
      }
      kept_[size++] = c;
    }
    size_ = size;
  }

  // Whether nothing but blanks and tabs came.
  [[nodiscard]] bool empty() const { return size_ == 0; }

  // What the line says; it is not empty.
  [[nodiscard]] judged judge() const {
    if (size_ > most_kept) {
      return solver_move_;
    }
    const std::string_view kept(kept_.data(), size_ < most_kept ? size_ : 0);
    // The moves first: they are most of what is typed.
    if (kept.size() == 4) {
      const int from = peg_named(kept[0]);
      const int to = peg_named(kept[3]);
      if (from >= 0 && to >= 0 && folded(kept[1]) == 't' &&
          folded(kept[2]) == 'o') {
        return {answer::move, from, to};
      }
    }
    if (kept.size() == 2) {
      const int from = peg_named(kept[0]);
      const int to = peg_named(kept[1]);
      if (from >= 0 && to >= 0) {
        return {answer::move, from, to};
      }
    }
    if (kept == "?") {
      return {answer::hint};
    }
    if (kept == "q" || kept == "Q") {
      return {answer::give_up};
    }
    return {answer::no_move};
  }

 private:
  // `c` with bit 5 set: 't' only for 't' and 'T', 'o' only for 'o' and
  // 'O'.
  static char folded(char c) {
    constexpr int lower_case_bit = 0x20;
    return static_cast<char>(c | lower_case_bit);
  }
  // The peg a letter names, in either case, or -1.
  static int peg_named(char c) {
    return peg_of_byte[static_cast<unsigned char>(c)];
  }
  static constexpr auto peg_of_byte = [] {
    std::array<std::int8_t, 256> pegs{};
    for (std::int8_t& p : pegs) {
      p = -1;
    }
    for (peg p = 0; p < 3; ++p) {
      pegs[static_cast<unsigned char>(label_of(p))] =
          static_cast<std::int8_t>(p);
      pegs[static_cast<unsigned char>(label_of(p) - 'A' + 'a')] =
          static_cast<std::int8_t>(p);
    }
    return pegs;
  }();

  static constexpr std::string_view solver_line = "X to Y";
  // One more than the longest answer, "XtoY", so that a longer line is
  // told apart.
  static constexpr std::size_t most_kept = 5;
  std::array<char, most_kept> kept_{};
  // How many bytes are kept; most_kept + 1 for a solver's line, whose
  // move is solver_move_.
  std::size_t size_ = 0;
  judged solver_move_{answer::no_move};
};

// Reads move lines until one is not empty, and judges it; nothing when the
// input ends first. A failed read ends the program.
std::optional<judged> read_move(answer_reader& input) {
  for (;;) {
    move_line read;
    const read_status status =
        input.read_line([&read](std::string_view run) { read(run); });
    if (status == read_status::failed) {
      fail("cannot read standard input", input.error());
    }
    if (status == read_status::end_of_input) {
      return std::nullopt;
    }
    if (!read.empty()) {
      return read.judge();
    }
  }
}

// The question "Move K: ", kept written out in a buffer of its own, its
// number K kept as decimal digits and counted up in place, so that asking
// costs one write and nothing more.
class move_prompt {
 public:
  move_prompt() {
    std::memcpy(text_.data() + first_, before.data(), before.size());
    text_[first_ + before.size()] = '1';
    std::memcpy(text_.data() + text_.size() - after.size(), after.data(),
                after.size());
  }

  void write() const {
    write_out({text_.data() + first_, text_.size() - first_});
  }

  // Counts K up by one.
  void count_up() {
    std::size_t digit = text_.size() - after.size() - 1;  // the last digit
    while (text_[digit] == '9') {
      text_[digit--] = '0';
    }
    if (text_[digit] != ' ') {
      ++text_[digit];
      return;
    }
    // One digit more: "Move " goes one place to the left.
    assert(first_ > 0);
    text_[digit] = '1';
    --first_;
    std::memcpy(text_.data() + first_, before.data(), before.size());
  }

 private:
  static constexpr std::string_view before = move_prompt_before;
  static constexpr std::string_view after = move_prompt_after;
  static constexpr std::size_t most_digits = 20;  // 18446744073709551615
  std::array<char, before.size() + most_digits + after.size()> text_{};
  // Where "Move " begins: before the one digit of K = 1.
  std::size_t first_ = most_digits - 1;
};

void write_hint(const tower& pegs) {
  message out(write_out);
  add_hint(out, pegs);
  out << '\n';
  out.send();
}

void write_refusal(const tower& pegs, refusal why, peg from, peg to) {
  message out(write_out);
  add_refusal(out, pegs, why, from, to);
  out << '\n';
  out.send();
}

void write_solved(int count, std::uint64_t moves) {
  message out(write_out);
  add_solved(out, count, moves);
  out << '\n';
  out.send();
}

}  // namespace

void write_play_introduction(int count) {
  write_out("\n");
  write_out(
      "Move the disks one by one from A to C, never a larger disk on a "
      "smaller one.\n");
  write_out(
      "Type a move as two peg letters, such as AC; ? for a hint, q to give "
      "up.\n");
  write_out("\n");
  if (count > most_drawn) {
    write_out(not_drawn);
  }
}

bool play(answer_reader& input, int count) {
  write_play_introduction(count);
  return play_moves(input, count);
}

bool play_moves(answer_reader& input, int count) {
  tower pegs(count);
  std::optional<picture> shown;
  if (count <= most_drawn) {
    shown.emplace(pegs);
    shown->write();
  }
  std::uint64_t moves = 0;
  move_prompt prompt;
  for (;;) {
    prompt.write();
    const std::optional<judged> read = read_move(input);
    if (!read) {
      return false;
    }
    switch (read->what) {
      case answer::no_move:
        write_out(
            "That is no move: type two peg letters such as AC, ? for a hint "
            "or q to give up.\n");
        break;
      case answer::hint:
        write_hint(pegs);
        break;
      case answer::give_up: {
        message out(write_out);
        add_given_up(out, moves);
        out << '\n';
        out.send();
        return true;
      }
      case answer::move: {
        const peg from = read->from;
        const peg to = read->to;
        if (const refusal why = pegs.check(from, to); why != refusal::none) {
          write_refusal(pegs, why, from, to);
          break;
        }
        const int disk = pegs.move(from, to);
        ++moves;
        prompt.count_up();
        if (shown) {
          shown->moved(pegs, from, to, disk);
          shown->write();
        }
        if (pegs.solved()) {
          write_solved(count, moves);
          return true;
        }
        break;
      }
    }
  }
}

}  // namespace hanoi
