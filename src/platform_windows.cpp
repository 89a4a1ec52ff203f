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

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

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

namespace {

// What names a file or a pipe for certain: the volume's serial number and
// the 128-bit id on that volume, which is unique even on ReFS, where the
// 64-bit index of GetFileInformationByHandle is not.
struct identity {
  std::uint64_t volume = 0;
  std::array<unsigned char, 16> id{};

  bool operator==(const identity&) const = default;
};

// The identity of the disk file or pipe open on `handle`, where the system
// gives one. Systems that know no FileIdInfo (before Windows 8, and some
// file systems) refuse it with ERROR_INVALID_PARAMETER; a disk file then
// has its 64-bit index.
std::optional<identity> identity_of(HANDLE handle, DWORD type) {
  FILE_ID_INFO info{};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info) !=
      0) {
    identity found;
    found.volume = info.VolumeSerialNumber;
    std::memcpy(found.id.data(), info.FileId.Identifier, found.id.size());
    return found;
  }
  BY_HANDLE_FILE_INFORMATION old{};
  if (type != FILE_TYPE_DISK || ::GetLastError() != ERROR_INVALID_PARAMETER ||
      ::GetFileInformationByHandle(handle, &old) == 0) {
    return std::nullopt;
  }
  identity found;
  found.volume = old.dwVolumeSerialNumber;
  const std::uint64_t index =
      (std::uint64_t{old.nFileIndexHigh} << 32U) | old.nFileIndexLow;
  std::memcpy(found.id.data(), &index, sizeof index);
  return found;
}

}  // namespace

// The C runtime's _fstat gives no inode, but the system names a file or a
// pipe for certain. The handles' type must agree and be a disk file or a
// pipe: NUL, a character device, has one id on both sides too. A pipe
// whose id is all zeros is not told apart from another.
bool same_file_or_pipe(int a, int b) {
  const auto handle_a = reinterpret_cast<HANDLE>(::_get_osfhandle(a));
  const auto handle_b = reinterpret_cast<HANDLE>(::_get_osfhandle(b));
  if (handle_a == INVALID_HANDLE_VALUE || handle_b == INVALID_HANDLE_VALUE) {
    return false;
  }
  const DWORD type = ::GetFileType(handle_a);
  if ((type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) ||
      ::GetFileType(handle_b) != type) {
    return false;
  }
  const std::optional<identity> first = identity_of(handle_a, type);
  const std::optional<identity> second = identity_of(handle_b, type);
  return first && second && *first == *second &&
         (type == FILE_TYPE_DISK || *first != identity{});
}

namespace {

// How many of the `size` bytes at `bytes` are whole UTF-8 characters: all
// but a lead byte at the end with fewer continuation bytes after it than
// it needs.
std::size_t whole_characters(const char* bytes, std::size_t size) {
  constexpr unsigned continuation_mask = 0xc0;
  constexpr unsigned continuation = 0x80;
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & continuation_mask) != continuation) {
      const std::size_t needed = byte >= 0xf0U   ? 4
                                 : byte >= 0xe0U ? 3
                                 : byte >= 0xc0U ? 2
                                                 : 1;
      return needed > back ? size - back : size;
    }
  }
  return size;
}

}  // namespace

bool write_console(int fd, std::string_view text) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || ::GetConsoleMode(handle, &mode) == 0) {
    return false;
  }
  // The start of a character that the text of a call cut, at most three
  // bytes, which goes out with what follows it.
  static std::array<char, 4> carried{};
  static std::size_t carried_size = 0;
  for (;;) {
    std::array<char, 1024> bytes{};
    std::memcpy(bytes.data(), carried.data(), carried_size);
    const std::size_t taken =
        std::min(text.size(), bytes.size() - carried_size);
    std::memcpy(bytes.data() + carried_size, text.data(), taken);
    text.remove_prefix(taken);
    const std::size_t size = carried_size + taken;
    const std::size_t whole = whole_characters(bytes.data(), size);
    carried_size = size - whole;
    std::memcpy(carried.data(), bytes.data() + whole, carried_size);
    std::array<wchar_t, 1024> units{};
    const int count =
        ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(whole),
                              units.data(), static_cast<int>(units.size()));
    DWORD written = 0;
    for (int done = 0; done < count; done += static_cast<int>(written)) {
      if (::WriteConsoleW(handle, units.data() + done,
                          static_cast<DWORD>(count - done), &written,
                          nullptr) == 0 ||
          written == 0) {
        return true;
      }
    }
    if (text.empty()) {
      return true;
    }
  }
}

// Text mode turns CR LF into LF and stops at Ctrl-Z, so the bytes read are
// not the bytes stored, and no offset can be computed from them.
void give_back(int /*fd*/, std::size_t /*unread*/) {}

}  // namespace hanoi::platform
