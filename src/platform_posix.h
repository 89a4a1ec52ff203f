// platform_posix.h: the platform interface (platform.h) on POSIX systems:
// Linux, macOS, the BSDs.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace hanoi::platform {

inline std::ptrdiff_t read_some(int fd, char* into, std::size_t size) {
  return ::read(fd, into, size);
}

inline std::ptrdiff_t write_some(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

inline int last_error() { return errno; }

inline bool interrupted(int error) { return error == EINTR; }

// EWOULDBLOCK is EAGAIN on Linux, but not on every system.
inline bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

namespace detail {

inline int wait_for(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace detail

inline int wait_for_input(int fd) { return detail::wait_for(fd, POLLIN); }

inline int wait_for_output(int fd) { return detail::wait_for(fd, POLLOUT); }

inline const char* error_text(int error) { return std::strerror(error); }

inline void give_back(int fd, std::size_t unread) {
  if (unread > 0) {
    // Relative to where the input stands, so that an input handed over at
    // any offset is counted from there. Where it cannot seek, lseek(2)
    // fails with ESPIPE and changes nothing, which is all there is to do.
    (void)::lseek(fd, -static_cast<off_t>(unread), SEEK_CUR);
  }
}

}  // namespace hanoi::platform
