#include "output.h"

#include <poll.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace hanoi {
namespace {

constexpr std::string_view cannot_write = "cannot write to standard output";

// EWOULDBLOCK is EAGAIN on Linux, but not on every system.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Waits, without using the processor, until standard output takes more (or
// has failed, which the next write reports). Returns 0, or the errno of a
// failed poll(2).
int wait_for_output() {
  pollfd ready{STDOUT_FILENO, POLLOUT, 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

void fail(std::string_view what, int error) {
  static constexpr std::string_view prefix = "hanoi: ";
  static constexpr std::string_view separator = ": ";
  const char* reason = std::strerror(error);
  // const_cast: iovec is shared by readv and writev; writev never writes
  // through it.
  const std::array<iovec, 5> message{{
      {const_cast<char*>(prefix.data()), prefix.size()},
      {const_cast<char*>(what.data()), what.size()},
      {const_cast<char*>(separator.data()), separator.size()},
      {const_cast<char*>(reason), std::strlen(reason)},
      {const_cast<char*>("\n"), 1},
  }};
  // Best effort: if standard error is gone too there is nobody left to tell.
  [[maybe_unused]] const ssize_t ignored =
      ::writev(STDERR_FILENO, message.data(), message.size());
  std::exit(EXIT_FAILURE);
}

void finish_write(std::string_view text, ssize_t written) {
  for (;;) {
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      if (text.empty()) {
        return;
      }
    } else if (written == 0) {
      // write(2) of a non-empty buffer does not return 0 on a working file,
      // and leaves errno as it was; going round again could spin for ever.
      fail(cannot_write, EIO);
    } else if (would_block(errno)) {
      if (const int error = wait_for_output(); error != 0) {
        fail(cannot_write, error);
      }
    } else if (errno != EINTR) {
      fail(cannot_write, errno);
    }
    written = ::write(STDOUT_FILENO, text.data(), text.size());
  }
}

}  // namespace hanoi
