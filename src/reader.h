// reader.h: reading the answers of the dialogue from a file descriptor:
// disk counts, and whole lines (the moves of --play).
#pragma once

#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace hanoi {

// The largest disk count there is: the top of the signed 32-bit range.
inline constexpr std::int32_t max_count = INT32_MAX;

enum class read_status {
  ok,            // a count in the signed 32-bit range, or a line, was read
  not_a_number,  // the next text is no number; the reader stands on it
  too_large,     // a number above 2147483647; all its digits were taken
  too_small,     // a number below -2147483648; all its digits were taken
  end_of_input,  // the input ended before a number
  failed,        // reading the input failed; see read_result::error
};

struct read_result {
  read_status status;
  std::int32_t count;  // meaningful only when status is ok
  int error = 0;       // the errno of the failure when status is failed
};

// Reads one input stream through a small fixed buffer. It reads from the
// system only when the buffer is empty and takes whatever has arrived, so
// an answer is seen as soon as its line comes in, and memory does not grow
// with the input. On a descriptor in non-blocking mode it waits (with
// select(2)) until input arrives, without changing the descriptor's flags. An
// interrupted read is retried. Any other failure is final: the read that
// meets it, and every later one, returns failed.
class answer_reader {
 public:
  // What the reader sees at the end of the input.
  static constexpr int end_of_input_byte = -1;
  // The most bytes it reads at once, and so holds.
  static constexpr std::size_t buffer_size = 4096;

  explicit answer_reader(int fd) : fd_(fd) {}

  // Skips white space (line ends included), then reads a whole number in
  // base ten: an optional sign that a digit must follow at once, then
  // digits. Reading stops before the first byte that cannot continue the
  // number; that byte stays for the next read. On not_a_number a sign, if
  // there was one, has been taken, and nothing after it.
  read_result read_count();

  // Skips the rest of the current line: through its line end (LF, CR LF,
  // or a CR alone), or to the end of the input (or its failure).
  void discard_line();

  // Reads the rest of the current line, handing it over in runs of bytes
  // as they come, `each_run(std::string_view)` (so a line of any length
  // takes no memory): each run as much of the line as one read of the
  // input brought, never empty, never with a line end in it. Takes the
  // line end: LF, CR LF, or a CR alone. A CR ends the line at once, without
  // waiting for the byte after it; an LF that follows it belongs to that
  // line end and is skipped by the next read_line. A line that the end of
  // the input cuts short is a line too. Returns ok for a line, end_of_input
  // when the input ended before any byte of one, failed when reading failed
  // (the bytes of the line before the failure were handed over).
  template <class Each_run>
  read_status read_line(Each_run each_run);

  // Takes what the buffer holds of the current line, with its line end
  // where that has come, and returns it without the line end: the rest of
  // the count's line for whoever takes the keys next, and nothing where
  // the buffer is empty. Reads nothing from the input. What is returned
  // stays valid until the next read.
  std::string_view take_held_line();

  // Whether the buffer holds input that has not been taken.
  [[nodiscard]] bool holds_input() const { return begin_ != end_; }

  // Gives the bytes read ahead but not taken back to the input by moving
  // its offset back over them, so that whoever reads the input next starts
  // right after the last byte taken. Does nothing where the input cannot
  // seek (a pipe, a terminal), nor on Windows (see platform.h). The reader
  // is not to be used after it.
  void give_back();

  // The errno value of the failure, once reading has failed; 0 before.
  [[nodiscard]] int error() const { return error_; }

  // How many bytes of the input have been taken so far.
  [[nodiscard]] std::uint64_t consumed() const { return consumed_; }

 private:
  // The next byte, or end_of_input_byte at the end of the input or once
  // reading has failed; it is not taken.
  // (Inline, with take: the lines of --play are read through them.)
  int peek() {
    if (begin_ == end_ && !at_end_) {
      refill();
    }
    return begin_ == end_ ? end_of_input_byte
                          : static_cast<unsigned char>(buffer_[begin_]);
  }
  void take() {
    ++begin_;
    ++consumed_;
  }
  // Reads into the empty buffer; sets at_end_ (and error_ on a failure)
  // when nothing more will come.
  void refill();
  read_result read_number();

  // Where the first LF or CR at or after `from` is; the LF after the
  // input in the buffer ends the search.
  [[nodiscard]] static const char* line_end(const char* from);

  int fd_;
  // The bytes read at once when looking for a line end.
  static constexpr std::size_t word_size = sizeof(std::uint64_t);
  // After the bytes read into it, room for the LF that ends the search of
  // read_line and for the rest of the last word that search reads.
  std::array<char, buffer_size + word_size> buffer_{};
  // A read fills at most buffer_size bytes; the LF put after them and the
  // word that line_end reads from it must still lie in the buffer.
  static_assert(sizeof(buffer_) >= buffer_size + word_size,
                "the buffer keeps a word's room after the input");
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t consumed_ = 0;
  bool at_end_ = false;
  int error_ = 0;
  // The last line read by read_line ended in a CR: an LF that comes next
  // is part of that line end.
  bool after_cr_ = false;
};

template <class Each_run>
read_status answer_reader::read_line(Each_run each_run) {
  if (after_cr_) {
    after_cr_ = false;
    if (peek() == '\n') {
      take();
    }
  }
  if (peek() == end_of_input_byte) {
    return error_ != 0 ? read_status::failed : read_status::end_of_input;
  }
  for (;;) {
    // The buffer holds input here: peek() read it where it was empty.
    // The LF after the input in the buffer stops the search (refill puts
    // it there), so that no byte is compared with the end as well.
    const char* const first = buffer_.data() + begin_;
    const char* const last = buffer_.data() + end_;
    const char* const end = line_end(first);
    const auto run = static_cast<std::size_t>(end - first);
    if (run > 0) {
      each_run(std::string_view(first, run));
    }
    const bool line_ends = end != last;
    const std::size_t taken = run + (line_ends ? 1 : 0);
    begin_ += taken;
    consumed_ += taken;
    if (line_ends) {
      after_cr_ = *end == '\r';
      return read_status::ok;
    }
    if (peek() == end_of_input_byte) {
      return error_ != 0 ? read_status::failed : read_status::ok;
    }
  }
}

inline const char* answer_reader::line_end(const char* from) {
  // Eight bytes at a time: in a word w, (w - 0x0e...0e) & ~w & 0x80...80
  // marks the bytes below 14, '\r' + 1. A borrow runs only upwards from
  // such a byte, so the lowest byte marked is the first of them, exactly;
  // bytes marked above it may be wrong, and are not looked at. A control
  // that is no line end (a tab, say) is passed over, and the search goes on
  // after it.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ones = 0x0101010101010101U;
    constexpr std::uint64_t highs = 0x8080808080808080U;
    constexpr std::uint64_t below = ones * ('\r' + 1);
    for (;;) {
      std::uint64_t word = 0;
      std::memcpy(&word, from, word_size);
      const std::uint64_t marks = (word - below) & ~word & highs;
      if (marks == 0) {
        from += word_size;
        continue;
      }
      from += std::countr_zero(marks) / CHAR_BIT;
      if (*from == '\n' || *from == '\r') {
        return from;
      }
      ++from;
    }
  } else {
    while (*from != '\n' && *from != '\r') {
      ++from;
    }
    return from;
  }
}

}  // namespace hanoi
