// platform_windows.h: the platform interface (platform.h) on Windows,
// through the C runtime's descriptors (MinGW-w64's or Microsoft's).
#pragma once

#include <io.h>
#include <winerror.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace hanoi::platform {

namespace detail {

// _read and _write take an unsigned int size and return an int; a larger
// request is cut, which callers take as a short read or write.
inline unsigned int io_size(std::size_t size) {
  return size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
}

}  // namespace detail

inline std::ptrdiff_t read_some(int fd, char* into, std::size_t size) {
  return ::_read(fd, into, detail::io_size(size));
}

inline std::ptrdiff_t write_some(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, detail::io_size(size));
}

// The C runtime reports a pipe whose reader has gone, and some other
// failures of the system, as EINVAL, which names nothing; the system's own
// error code says what happened.
inline int last_error() {
  const int error = errno;
  if (error != EINVAL) {
    return error;
  }
  switch (_doserrno) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return error;
  }
}

inline bool interrupted(int error) { return error == EINTR; }

// There are no non-blocking descriptors: a read or write waits by itself.
inline bool would_block(int /*error*/) { return false; }

inline int wait_for_input(int /*fd*/) { return 0; }

inline int wait_for_output(int /*fd*/) { return 0; }

inline const char* error_text(int error) { return std::strerror(error); }

// Text mode turns CR LF into LF and stops at Ctrl-Z, so the bytes read are
// not the bytes stored, and no offset can be computed from them.
inline void give_back(int /*fd*/, std::size_t /*unread*/) {}

}  // namespace hanoi::platform
