#include "output.h"

#include <sys/uio.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace hanoi {
namespace {

[[noreturn]] void fail_write(int error) {
  static constexpr std::string_view prefix =
      "hanoi: cannot write to standard output: ";
  const char* reason = std::strerror(error);
  // const_cast: iovec is shared by readv and writev; writev never writes
  // through it.
  const std::array<iovec, 3> message{{
      {const_cast<char*>(prefix.data()), prefix.size()},
      {const_cast<char*>(reason), std::strlen(reason)},
      {const_cast<char*>("\n"), 1},
  }};
  // Best effort: if standard error is gone too there is nobody left to tell.
  [[maybe_unused]] const ssize_t ignored =
      ::writev(STDERR_FILENO, message.data(), message.size());
  std::exit(EXIT_FAILURE);
}

}  // namespace

void finish_write(std::string_view text, ssize_t written) {
  for (;;) {
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      if (text.empty()) {
        return;
      }
    } else if (written == 0 || errno != EINTR) {
      // write(2) of a non-empty buffer does not return 0 on a working file;
      // going round again could spin for ever.
      fail_write(written == 0 ? EIO : errno);
    }
    written = ::write(STDOUT_FILENO, text.data(), text.size());
  }
}

}  // namespace hanoi
