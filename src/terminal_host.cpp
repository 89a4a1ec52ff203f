#include "terminal_host.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "animate_loop.h"
#include "output.h"
#include "platform.h"

namespace hanoi {

animation_event terminal_host::wait_until(
    std::optional<std::int64_t> deadline) {
  if (!typed_first_.empty()) {
    size_ = std::min(typed_first_.size(), keys_.size());
    std::memcpy(keys_.data(), typed_first_.data(), size_);
    typed_first_.remove_prefix(size_);
    return animation_event::keys;
  }
  switch (platform::wait_until(deadline)) {
    case platform::wake::deadline:
      return animation_event::deadline;
    case platform::wake::resized:
      return animation_event::resized;
    case platform::wake::resumed:
      return animation_event::resumed;
    case platform::wake::failed:
      fail("cannot wait for the terminal", platform::last_error());
    case platform::wake::keys:
      break;
  }
  const std::ptrdiff_t got = platform::read_keys(keys_.data(), keys_.size());
  if (got > 0) {
    size_ = static_cast<std::size_t>(got);
    return animation_event::keys;
  }
  const int error = got == 0 ? 0 : platform::last_error();
  if (got == 0 || platform::terminal_gone(error)) {
    // fail() puts the terminal back first, which reads the signals noted
    // once more: a hang-up noted by then ends the program by SIGHUP, and
    // this is said only where none came.
    fail("cannot read standard input", "the terminal has gone");
  }
  if (!platform::interrupted(error) && !platform::would_block(error)) {
    fail("cannot read standard input", error);
  }
  // Nothing after all: the caller waits again.
  return animation_event::deadline;
}

}  // namespace hanoi
