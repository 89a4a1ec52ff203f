#include "reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform.h"

namespace hanoi {
namespace {

constexpr int end_of_input = answer_reader::end_of_input_byte;

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

void answer_reader::refill() {
  for (;;) {
    const std::ptrdiff_t got =
        platform::read_some(fd_, buffer_.data(), buffer_size);
    if (got > 0) {
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
      buffer_[end_] = '\n';
      return;
    }
    if (got == 0) {
      at_end_ = true;
      return;
    }
    const int error = platform::last_error();
    if (platform::interrupted(error)) {
      continue;
    }
    // A non-blocking input that has nothing yet: wait for it, as a blocking
    // read would, and never take "nothing yet" for the end.
    error_ =
        platform::would_block(error) ? platform::wait_for_input(fd_) : error;
    if (error_ != 0) {
      at_end_ = true;
      return;
    }
  }
}

read_result answer_reader::read_count() {
  after_cr_ = false;
  const read_result result = read_number();
  // A number cut short by a failed read is not the answer that was given.
  if (error_ != 0) {
    return {read_status::failed, 0, error_};
  }
  return result;
}

read_result answer_reader::read_number() {
  while (is_space(peek())) {
    take();
  }
  int c = peek();
  if (c == end_of_input) {
    return {read_status::end_of_input, 0};
  }
  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    take();
    c = peek();
  }
  if (!is_digit(c)) {
    return {read_status::not_a_number, 0};
  }
  // The magnitude stops growing once it is past every value that fits, so a
  // number of any length is read in constant space.
  constexpr std::uint64_t base = 10;
  constexpr std::uint64_t past_range = std::uint64_t{max_count} + 1;
  std::uint64_t magnitude = 0;
  for (; is_digit(c); c = peek()) {
    take();
    if (magnitude <= past_range) {
      magnitude = magnitude * base + static_cast<std::uint64_t>(c - '0');
    }
  }
  if (negative) {
    if (magnitude > past_range) {
      return {read_status::too_small, 0};
    }
    return {read_status::ok,
            static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))};
  }
  if (magnitude >= past_range) {
    return {read_status::too_large, 0};
  }
  return {read_status::ok, static_cast<std::int32_t>(magnitude)};
}

void answer_reader::discard_line() {
  after_cr_ = false;
  for (int c = peek(); c != end_of_input; c = peek()) {
    take();
    if (c == '\n') {
      return;
    }
    if (c == '\r') {
      // A CR ends a line on its own too (Enter on a terminal in raw mode),
      // and CR LF is one line end. Waiting for the byte after the CR costs
      // nothing: the question has been asked again, and the next answer
      // starts there.
      if (peek() == '\n') {
        take();
      }
      return;
    }
  }
}

std::string_view answer_reader::take_held_line() {
  // The LF after the input in the buffer ends the search, as in read_line.
  const char* const first = buffer_.data() + begin_;
  const char* const last = buffer_.data() + end_;
  const char* const end = first == last ? last : line_end(first);
  const auto run = static_cast<std::size_t>(end - first);
  const bool line_ends = end != last;
  const std::size_t taken = run + (line_ends ? 1 : 0);
  begin_ += taken;
  consumed_ += taken;
  after_cr_ = line_ends && *end == '\r';
  return {first, run};
}

void answer_reader::give_back() {
  platform::give_back(fd_, end_ - begin_);
  begin_ = end_;
}

}  // namespace hanoi
