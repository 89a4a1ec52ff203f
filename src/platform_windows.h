// platform_windows.h: the inline part of the platform interface
// (platform.h) on Windows: the write of every line, through the C runtime's
// descriptors (MinGW-w64's or Microsoft's).
#pragma once

#include <io.h>

#include <climits>
#include <cstddef>

namespace hanoi::platform {

inline std::ptrdiff_t write_some(int fd, const char* data, std::size_t size) {
  // _write takes an unsigned int size and returns an int; a larger request
  // is cut, which callers take as a short write.
  const unsigned int taken =
      size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
  return ::_write(fd, data, taken);
}

}  // namespace hanoi::platform
