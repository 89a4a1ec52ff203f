#include "output.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace hanoi {
namespace {

constexpr std::string_view cannot_write = "cannot write to standard output";

// Writes what is left of `text` to `fd` once the system has taken
// `written` bytes of it (or returned -1): completes a short or interrupted
// write, and waits where a non-blocking descriptor has no room yet, without
// losing or repeating a byte. Returns 0 once all of it is written, or the
// errno value of the failure.
int complete_write(int fd, std::string_view text, std::ptrdiff_t written) {
  for (;;) {
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      if (text.empty()) {
        return 0;
      }
    } else if (written == 0) {
      // A write of a non-empty buffer does not take nothing on a working
      // file, and leaves errno as it was; going round again could spin for
      // ever.
      return EIO;
    } else if (const int error = platform::last_error();
               platform::would_block(error)) {
      if (const int wait_error = platform::wait_for_output(fd);
          wait_error != 0) {
        return wait_error;
      }
    } else if (!platform::interrupted(error)) {
      return error;
    }
    // A terminal whose output is stopped holds the write up until a signal
    // cuts it short: one that ends the program ends it here.
    platform::end_if_signalled();
    written = platform::write_some(fd, text.data(), text.size());
  }
}

}  // namespace

void write_error_text(std::string_view text) {
  if (text.empty() || platform::write_console(platform::standard_error, text)) {
    return;
  }
  (void)complete_write(
      platform::standard_error, text,
      platform::write_some(platform::standard_error, text.data(), text.size()));
}

message& message::operator<<(std::uint64_t number) {
  return *this << decimal(number).view();
}

void message::spill(std::string_view text) {
  assert(to_ == &write_error_text);
  while (!text.empty()) {
    if (buffer_.room() == 0) {
      send();
    }
    const std::size_t taken = std::min(text.size(), buffer_.room());
    buffer_ << text.substr(0, taken);
    text.remove_prefix(taken);
  }
}

void message::send() {
  const std::string_view text = buffer_.view();
  buffer_.clear();
  to_(text);
}

void write_error(std::initializer_list<std::string_view> pieces) {
  message error(write_error_text);
  for (const std::string_view piece : pieces) {
    error << piece;
  }
  error.send();
}

void fail(std::string_view what, int error) {
  fail(what, platform::error_text(error));
}

void fail(std::string_view what, std::string_view reason) {
  platform::restore_terminal();
  write_error({"hanoi: ", what, ": ", reason, "\n"});
  std::exit(EXIT_FAILURE);
}

void finish_write(std::string_view text, std::ptrdiff_t written) {
  if (const int error =
          complete_write(platform::standard_output, text, written);
      error != 0) {
    fail(cannot_write, error);
  }
}

}  // namespace hanoi
