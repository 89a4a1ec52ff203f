// output.h: writing to standard output, the one place that sees a failed
// write and acts on it; and the one way the program reports a failure.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform.h"

namespace hanoi {

// Prints "hanoi: <what>: <reason>" on standard error, the reason being the
// text of the errno value `error`, and ends the program with exit status 1,
// the terminal first put back where an animation had taken it.
[[noreturn]] void fail(std::string_view what, int error);
// The same with the reason in words.
[[noreturn]] void fail(std::string_view what, std::string_view reason);

// Finishes a write that the system did not take whole: completes a short or
// interrupted write, and one that a non-blocking standard output refused
// for now (it waits until the output takes more), without losing or
// repeating a byte; ends the program on a real failure (see write_out).
// `written` is what platform::write_some returned.
void finish_write(std::string_view text, std::ptrdiff_t written);

// Writes `text` to standard output straight away, unbuffered: one write
// when the system takes it whole, more only to finish a short, interrupted
// or refused write. On any other failure it prints "hanoi: cannot write to
// standard output: <reason>" on standard error and ends the program with
// exit status 1. A reader that has gone away raises SIGPIPE as usual; only
// where SIGPIPE is ignored (and on Windows, which has none) does the
// failure arrive here, and it is reported like any other ("Broken pipe").
inline void write_out(std::string_view text) {
  // Inline so that a move line costs little more than its system call.
  const std::ptrdiff_t written =
      platform::write_some(platform::standard_output, text.data(), text.size());
  if (written != static_cast<std::ptrdiff_t>(text.size())) [[unlikely]] {
    finish_write(text, written);
  }
}

// Writes `text` to standard error whole, its writes completed as on
// standard output (see finish_write). If standard error itself fails there
// is nobody left to tell.
void write_error_text(std::string_view text);

// The decimal digits of a number, in a buffer of their own.
class decimal {
 public:
  constexpr explicit decimal(std::uint64_t number) {
    constexpr std::uint64_t base = 10;
    do {
      digits_[--first_] = static_cast<char>('0' + number % base);
      number /= base;
    } while (number != 0);
  }
  [[nodiscard]] constexpr std::string_view view() const {
    // (first_ is at most most_digits; the min says so to the compiler,
    // which would otherwise see a copy of up to 2^64 bytes.)
    const std::size_t first = std::min(first_, most_digits);
    return {digits_.data() + first, most_digits - first};
  }

 private:
  static constexpr std::size_t most_digits = 20;  // 18446744073709551615
  std::array<char, most_digits> digits_{};
  std::size_t first_ = most_digits;
};

// How many digits `number` has in decimal.
constexpr std::size_t digits_of(std::uint64_t number) {
  return decimal(number).view().size();
}

// Text in a fixed buffer of `capacity` bytes: no allocation, and nothing of
// the C++ library that the program would have to load at every start.
// Nothing is ever cut: what is put in must fit, which the users prove where
// they set the capacity (static_asserts from the largest text they make),
// so that no byte is spent on a check at run time; a debug build asserts
// it as well.
template <std::size_t capacity>
class fixed_text {
 public:
  fixed_text& operator<<(std::string_view text) {
    assert(text.size() <= room());
    if (!text.empty()) {
      std::memcpy(bytes_.data() + size_, text.data(), text.size());
    }
    size_ += text.size();
    return *this;
  }
  fixed_text& operator<<(char c) { return *this << std::string_view(&c, 1); }
  // Appends `number` in decimal.
  fixed_text& operator<<(std::uint64_t number) {
    return *this << decimal(number).view();
  }
  void clear() { size_ = 0; }
  // Makes it `size` bytes long, at most its capacity: shortened, or filled
  // out with blanks.
  void resize(std::size_t size) {
    assert(size <= capacity);
    if (size > size_) {
      std::memset(bytes_.data() + size_, ' ', size - size_);
    }
    size_ = size;
  }
  // Puts `text` in place of the bytes from `at` on, which it must fit in.
  void put(std::size_t at, std::string_view text) {
    assert(at <= size_ && text.size() <= size_ - at);
    std::memcpy(bytes_.data() + at, text.data(), text.size());
  }
  // Takes the blanks off its end.
  void trim() {
    while (size_ > 0 && bytes_[size_ - 1] == ' ') {
      --size_;
    }
  }
  [[nodiscard]] std::string_view view() const { return {bytes_.data(), size_}; }
  [[nodiscard]] std::size_t size() const { return size_; }
  // How many more bytes it takes.
  [[nodiscard]] std::size_t room() const { return capacity - size_; }
  bool operator==(std::string_view other) const { return view() == other; }

 private:
  // Filled before it is read: no zeros written for every text.
  std::array<char, capacity> bytes_;
  std::size_t size_ = 0;
};

// Where a message goes: write_out or write_error_text. (Told by a pointer,
// so that a failed write's own message, on standard error, is seen to
// write nothing more on standard output.)
using writer = void (*)(std::string_view);

// A message put together in a fixed buffer and written in one write when
// it is sent, so that a line made of several pieces stays whole: a line of
// the dialogue on standard output, or a message on standard error.
// REQUIRES: a message to standard output holds at most `capacity` bytes,
// so that it goes out in one write. A message to standard error may be
// longer (an argument is shown whole, however long): what does not fit goes
// out in buffer-sized writes as it grows, and no byte of it is lost.
class message {
 public:
  static constexpr std::size_t capacity = 1024;

  // A message that `to` writes.
  explicit message(writer to) : to_(to) {}

  // Appends `text`.
  message& operator<<(std::string_view text) {
    if (text.size() > buffer_.room()) [[unlikely]] {
      spill(text);
      return *this;
    }
    buffer_ << text;
    return *this;
  }
  // Appends the character `c`.
  message& operator<<(char c) { return *this << std::string_view(&c, 1); }
  // Appends `number` in decimal.
  message& operator<<(std::uint64_t number);
  // Writes what has not been written yet.
  void send();

 private:
  // Appends `text`, which does not fit: on standard error, sending the
  // buffer each time it is full.
  void spill(std::string_view text);

  writer to_;
  fixed_text<capacity> buffer_;
};

// Writes `pieces`, one after the other, as one message to standard error
// (see message).
void write_error(std::initializer_list<std::string_view> pieces);

}  // namespace hanoi
