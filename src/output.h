// output.h: writing to standard output, the one place that sees a failed
// write and acts on it; and the one way the program reports a failure.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "platform.h"

namespace hanoi {

// Writes `pieces` to standard error, one after the other, in one write
// when they fit in 1024 bytes, so that a line made of them stays whole, and
// piece by piece when they do not. Every piece is written whole, as
// standard output is (see finish_write). If standard error itself fails
// there is nobody left to tell.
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
