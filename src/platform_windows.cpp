// The platform interface (platform.h) on Windows, through the C runtime's
// descriptors (MinGW-w64's or Microsoft's).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

#include "platform.h"

namespace hanoi::platform {

std::ptrdiff_t read_some(int fd, char* into, std::size_t size) {
  // _read takes an unsigned int size and returns an int; a larger request
  // is cut, which callers take as a short read.
  const unsigned int wanted =
      size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
  return ::_read(fd, into, wanted);
}

// The C runtime reports a pipe whose reader has gone, and some other
// failures of the system, as EINVAL, which names nothing; the system's own
// error code says what happened.
int last_error() {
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

bool interrupted(int error) { return error == EINTR; }

// There are no non-blocking descriptors: a read or write waits by itself.
bool would_block(int /*error*/) { return false; }

int wait_for_input(int /*fd*/) { return 0; }

int wait_for_output(int /*fd*/) { return 0; }

const char* error_text(int error) { return std::strerror(error); }

// The C runtime's _fstat gives no inode, but the system names a file for
// certain by its volume's serial number and its index on that volume.
bool same_regular_file(int a, int b) {
  const auto identity = [](int fd, BY_HANDLE_FILE_INFORMATION& info) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandle(handle, &info) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  };
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return identity(a, first) && identity(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// Text mode turns CR LF into LF and stops at Ctrl-Z, so the bytes read are
// not the bytes stored, and no offset can be computed from them.
void give_back(int /*fd*/, std::size_t /*unread*/) {}

}  // namespace hanoi::platform
