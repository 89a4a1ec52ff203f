// The platform interface (platform.h) on POSIX systems: Linux, macOS, the
// BSDs.

#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform.h"

namespace hanoi::platform {
namespace {

// select(2) rather than poll(2): every POSIX system supports it for
// terminals, pipes, sockets and files alike, where macOS's poll(2) reports
// POLLNVAL at once for a terminal, which would turn the wait into a spin.
// A descriptor that fails or ends while it is waited on counts as ready,
// and the next read or write reports what happened.
int wait_for(int fd, bool output) {
  // An fd_set holds the descriptors below FD_SETSIZE alone.
  if (fd < 0 || fd >= FD_SETSIZE) {
    return EBADF;
  }
  for (;;) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(fd, &ready);
    fd_set* const readable = output ? nullptr : &ready;
    fd_set* const writable = output ? &ready : nullptr;
    if (::select(fd + 1, readable, writable, nullptr, nullptr) >= 0) {
      return 0;
    }
    // A signal ends the wait early on every system, SA_RESTART or not.
    if (errno != EINTR) {
      return errno;
    }
  }
}

}  // namespace

std::ptrdiff_t read_some(int fd, char* into, std::size_t size) {
  return ::read(fd, into, size);
}

int last_error() { return errno; }

bool interrupted(int error) { return error == EINTR; }

// EWOULDBLOCK is EAGAIN on Linux, but not on every system.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

int wait_for_input(int fd) { return wait_for(fd, false); }

int wait_for_output(int fd) { return wait_for(fd, true); }

const char* error_text(int error) { return std::strerror(error); }

bool same_file_or_pipe(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0) {
    return false;
  }
  const bool files = S_ISREG(first.st_mode) && S_ISREG(second.st_mode);
  const bool pipes = S_ISFIFO(first.st_mode) && S_ISFIFO(second.st_mode);
  return (files || pipes) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool write_console(int /*fd*/, std::string_view /*text*/) { return false; }

void give_back(int fd, std::size_t unread) {
  if (unread > 0) {
    // Relative to where the input stands, so that an input handed over at
    // any offset is counted from there. Where it cannot seek, lseek(2)
    // fails with ESPIPE and changes nothing, which is all there is to do.
    (void)::lseek(fd, -static_cast<off_t>(unread), SEEK_CUR);
  }
}

}  // namespace hanoi::platform
