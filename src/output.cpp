#include "output.h"

#include <poll.h>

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

// Best effort: if standard error fails there is nobody left to tell.
void write_error_bytes(std::string_view bytes) {
  [[maybe_unused]] const ssize_t ignored =
      ::write(STDERR_FILENO, bytes.data(), bytes.size());
}

}  // namespace

void write_error(std::initializer_list<std::string_view> pieces) {
  // Standard error is unbuffered, so the line is put together here first.
  constexpr std::size_t longest_line = 1024;
  std::array<char, longest_line> line{};
  std::size_t size = 0;
  for (const std::string_view piece : pieces) {
    if (piece.size() > line.size() - size) {
      // Too long to put together (an argument of kilobytes): the pieces go
      // out one by one instead, whole.
      for (const std::string_view each : pieces) {
        write_error_bytes(each);
      }
      return;
    }
    std::memcpy(line.data() + size, piece.data(), piece.size());
    size += piece.size();
  }
  write_error_bytes({line.data(), size});
}

void fail(std::string_view what, int error) {
  write_error({"hanoi: ", what, ": ", std::strerror(error), "\n"});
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
