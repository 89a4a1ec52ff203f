#include "count.h"

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace hanoi {
namespace {

constexpr int end_of_input = -1;

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// EWOULDBLOCK is EAGAIN on Linux, but not on every system.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Waits, without using the processor, until `fd` has input or has reached
// its end. Returns 0, or the errno of a failed poll(2).
int wait_for_input(int fd) {
  pollfd ready{fd, POLLIN, 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

void count_reader::refill() {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
      return;
    }
    if (got == 0) {
      at_end_ = true;
      return;
    }
    if (errno == EINTR) {
      continue;
    }
    // A non-blocking input that has nothing yet: wait for it, as a blocking
    // read would, and never take "nothing yet" for the end.
    error_ = would_block(errno) ? wait_for_input(fd_) : errno;
    if (error_ != 0) {
      at_end_ = true;
      return;
    }
  }
}

int count_reader::peek() {
  if (begin_ == end_ && !at_end_) {
    refill();
  }
  if (begin_ == end_) {
    return end_of_input;
  }
  return static_cast<unsigned char>(buffer_[begin_]);
}

void count_reader::take() {
  ++begin_;
  ++consumed_;
}

read_result count_reader::read_count() {
  const read_result result = read_number();
  // A number cut short by a failed read is not the answer that was given.
  if (error_ != 0) {
    return {read_status::failed, 0, error_};
  }
  return result;
}

read_result count_reader::read_number() {
  while (is_space(peek())) {
    take();
  }
  int c = peek();
  if (c == end_of_input) {
    return {read_status::end_of_input, 0, 0};
  }
  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    take();
    c = peek();
  }
  if (!is_digit(c)) {
    return {read_status::not_a_number, 0, 0};
  }
  // The magnitude stops growing once it is past every value that fits, so a
  // number of any length is read in constant space.
  constexpr std::uint64_t base = 10;
  constexpr std::uint64_t past_range = std::uint64_t{1} << 31U;  // 2147483648
  std::uint64_t magnitude = 0;
  for (; is_digit(c); c = peek()) {
    take();
    if (magnitude <= past_range) {
      magnitude = magnitude * base + static_cast<std::uint64_t>(c - '0');
    }
  }
  if (negative) {
    if (magnitude > past_range) {
      return {read_status::too_small, 0, 0};
    }
    return {read_status::ok,
            static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude)),
            0};
  }
  if (magnitude >= past_range) {
    return {read_status::too_large, 0, 0};
  }
  return {read_status::ok, static_cast<std::int32_t>(magnitude), 0};
}

void count_reader::discard_line() {
  for (int c = peek(); c != end_of_input; c = peek()) {
    take();
    if (c == '\n') {
      return;
    }
  }
}

void count_reader::give_back() {
  const std::size_t unread = end_ - begin_;
  if (unread > 0) {
    // Relative to where the input stands, so that an input handed over at
    // any offset is counted from there. Where it cannot seek, lseek(2)
    // fails with ESPIPE and changes nothing, which is all there is to do.
    (void)::lseek(fd_, -static_cast<off_t>(unread), SEEK_CUR);
    begin_ = end_;
  }
}

}  // namespace hanoi
