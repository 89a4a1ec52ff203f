// platform_posix.h: the inline part of the platform interface (platform.h)
// on POSIX systems: the write of every line.
#pragma once

#include <unistd.h>

#include <cstddef>

namespace hanoi::platform {

inline std::ptrdiff_t write_some(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

}  // namespace hanoi::platform
