// output.h: writing to standard output, the one place that sees a failed
// write and acts on it; and the one way the program reports a failure.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "platform.h"

namespace hanoi {

// A message on its way to standard error, put together in a fixed buffer
// and written in one write when it is sent, so that a line made of several
// pieces stays whole. A message longer than the buffer goes out in
// buffer-sized writes as it grows, and no byte of it is lost. Every write
// is completed as on standard output (see finish_write); if standard error
// itself fails there is nobody left to tell.
class error_message {
 public:
  // Appends `text`.
  void add(std::string_view text);
  // Writes what has not been written yet.
  void send();

 private:
  static constexpr std::size_t buffer_size = 1024;
  std::array<char, buffer_size> buffer_{};
  std::size_t size_ = 0;
};

// Writes `pieces`, one after the other, as one message to standard error
// (see error_message).
void write_error(std::initializer_list<std::string_view> pieces);

// Prints "hanoi: <what>: <reason>" on standard error, the reason being the
// text of the errno value `error`, and ends the program with exit status 1.
[[noreturn]] void fail(std::string_view what, int error);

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

}  // namespace hanoi
