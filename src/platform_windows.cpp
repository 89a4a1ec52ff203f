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

// A console that has gone fails its reads as any other failure does.
bool terminal_gone(int /*error*/) { return false; }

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

// The console, for --animate. The console plays the terminal's part: its
// output takes the sequences where ENABLE_VIRTUAL_TERMINAL_PROCESSING is
// on, and its input hands over key events, read with ReadConsoleInputW:
// with ENABLE_VIRTUAL_TERMINAL_INPUT, the characters of the sequences a
// terminal would send, clicks included.
// Ctrl-C and Ctrl-Break come to a control handler, which only sets an
// event that the wait waits on with the input.

namespace {

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// What take_terminal and can_animate changed, to be put back once.
struct taken_console {
  bool taken = false;
  bool keys = false;
  // The input's extended flags were changed: quick edit turned off.
  bool flags_set = false;
  bool output_mode_set = false;
  DWORD output_found = 0;
  DWORD input_found = 0;
  std::array<char, most_screen_restore> screen{};
  std::size_t screen_size = 0;
  // Set by the control handler; which event it was.
  HANDLE control = nullptr;
  volatile LONG control_type = -1;
  // The keys read from the console and not yet handed over.
  std::array<char, 256> keys_read{};
  std::size_t keys_size = 0;
};
taken_console console;

// Exits as a console program ended by Ctrl-C does.
constexpr UINT control_c_exit = 0xC000013AU;

BOOL WINAPI note_control(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
    ::InterlockedExchange(&console.control_type, static_cast<LONG>(type));
    ::SetEvent(console.control);
    return TRUE;
  }
  // The console closes, or the user logs off: the process ends when this
  // returns; what can be put back is put back first.
  restore_terminal();
  return FALSE;
}

}  // namespace

bool can_animate() {
  const HANDLE output = handle_of(standard_output);
  DWORD mode = 0;
  if (output == INVALID_HANDLE_VALUE || ::GetConsoleMode(output, &mode) == 0) {
    return false;
  }
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
    return true;
  }
  if (::SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) ==
      0) {
    return false;
  }
  console.output_found = mode;
  console.output_mode_set = true;
  return true;
}

bool keys_can_be_read() {
  DWORD mode = 0;
  const HANDLE input = handle_of(standard_input);
  return input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode) != 0;
}

terminal_size size_of_terminal() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(handle_of(standard_output), &info) == 0) {
    return {};
  }
  return {info.srWindow.Right - info.srWindow.Left + 1,
          info.srWindow.Bottom - info.srWindow.Top + 1};
}

std::int64_t monotonic_now() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER counter{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  constexpr std::int64_t nanoseconds = 1'000'000'000;
  const std::int64_t per_second = frequency.QuadPart;
  return counter.QuadPart / per_second * nanoseconds +
         counter.QuadPart % per_second * nanoseconds / per_second;
}

int take_terminal(bool keys) {
  if (console.control == nullptr) {
    console.control = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (console.control == nullptr) {
      return EIO;
    }
  }
  ::ResetEvent(console.control);
  console.keys = keys;
  if (keys) {
    const HANDLE input = handle_of(standard_input);
    (void)::GetConsoleMode(input, &console.input_found);
    const DWORD mode =
        (console.input_found & ~DWORD{ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT}) |
        ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
    // Keys as the sequences a terminal sends (an arrow as ESC [ A, a click
    // as its SGR report once the screen asks for the mouse), which the key
    // reader reads whole; and no quick edit, which would take a click for
    // the start of a selection. A console that knows neither takes the
    // keys as they are.
    const DWORD terminal_like = (mode & ~DWORD{ENABLE_QUICK_EDIT_MODE}) |
                                ENABLE_EXTENDED_FLAGS |
                                ENABLE_VIRTUAL_TERMINAL_INPUT;
    console.flags_set = ::SetConsoleMode(input, terminal_like) != 0;
    if (!console.flags_set) {
      (void)::SetConsoleMode(input, mode);
    }
  }
  (void)::SetConsoleCtrlHandler(note_control, TRUE);
  console.taken = true;
  return 0;
}

void set_screen_restore(std::string_view sequences) {
  const std::size_t size = std::min(sequences.size(), console.screen.size());
  if (size > 0) {
    std::memcpy(console.screen.data(), sequences.data(), size);
  }
  console.screen_size = size;
}

void restore_terminal() {
  bool interrupted = false;
  if (console.taken) {
    console.taken = false;
    // The input's modes first, so that whoever sees the screen put back
    // finds them put back too (the output's come last: the screen's
    // sequences need them).
    if (console.keys) {
      const HANDLE input = handle_of(standard_input);
      // With the flags said to be there, where they were changed: quick
      // edit comes back as it was found.
      (void)::SetConsoleMode(
          input, console.input_found |
                     (console.flags_set ? DWORD{ENABLE_EXTENDED_FLAGS} : 0));
      (void)::FlushConsoleInputBuffer(input);
    }
    const HANDLE output = handle_of(standard_output);
    DWORD written = 0;
    if (console.screen_size > 0) {
      (void)::WriteFile(output, console.screen.data(),
                        static_cast<DWORD>(console.screen_size), &written,
                        nullptr);
    }
    (void)::SetConsoleCtrlHandler(note_control, FALSE);
    // A Ctrl-C noted since the last wait, which no wait will see now.
    interrupted = ::WaitForSingleObject(console.control, 0) == WAIT_OBJECT_0;
  }
  if (console.output_mode_set) {
    console.output_mode_set = false;
    (void)::SetConsoleMode(handle_of(standard_output), console.output_found);
  }
  if (interrupted) {
    ::ExitProcess(control_c_exit);
  }
}

// Ctrl-C comes to the control handler, and a wait acts on it.
void end_if_signalled() {}

std::ptrdiff_t read_keys(char* into, std::size_t size) {
  const std::size_t taken = std::min(size, console.keys_size);
  std::memcpy(into, console.keys_read.data(), taken);
  std::memmove(console.keys_read.data(), console.keys_read.data() + taken,
               console.keys_size - taken);
  console.keys_size -= taken;
  return static_cast<std::ptrdiff_t>(taken);
}

namespace {

// Reads the console's input records that are there: the characters of
// key-down events into keys_read (those that are one byte; other
// characters are no key), and whether the window's size changed; every
// other record is dropped. Returns false where the read failed.
bool read_console_input(bool& resized) {
  const HANDLE input = handle_of(standard_input);
  std::array<INPUT_RECORD, 64> records{};
  DWORD count = 0;
  if (::ReadConsoleInputW(input, records.data(),
                          static_cast<DWORD>(records.size()), &count) == 0) {
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized = true;
      continue;
    }
    if (record.EventType != KEY_EVENT || record.Event.KeyEvent.bKeyDown == 0) {
      continue;
    }
    const wchar_t character = record.Event.KeyEvent.uChar.UnicodeChar;
    constexpr wchar_t first_non_ascii = 0x80;
    if (character == 0 || character >= first_non_ascii) {
      continue;
    }
    for (WORD repeat = 0; repeat < record.Event.KeyEvent.wRepeatCount &&
                          console.keys_size < console.keys_read.size();
         ++repeat) {
      console.keys_read[console.keys_size++] = static_cast<char>(character);
    }
  }
  return true;
}

// The milliseconds WaitForMultipleObjects is to wait until `deadline`:
// rounded up, so that the wait never ends just short of it, and short of
// INFINITE (49 days), after which the caller waits again; 0 once it is
// past. INFINITE where there is none.
DWORD milliseconds_until(std::optional<std::int64_t> deadline) {
  if (!deadline) {
    return INFINITE;
  }
  constexpr std::int64_t nanoseconds_a_millisecond = 1'000'000;
  const std::int64_t left = *deadline - monotonic_now();
  if (left <= 0) {
    return 0;
  }
  constexpr std::int64_t longest = INFINITE - 1;
  return static_cast<DWORD>(std::min(
      (left + nanoseconds_a_millisecond - 1) / nanoseconds_a_millisecond,
      longest));
}

}  // namespace

wake wait_until(std::optional<std::int64_t> deadline) {
  for (;;) {
    if (console.keys_size > 0) {
      return wake::keys;
    }
    const DWORD milliseconds = milliseconds_until(deadline);
    if (milliseconds == 0) {
      return wake::deadline;
    }
    std::array<HANDLE, 2> handles{console.control, handle_of(standard_input)};
    const DWORD count = console.keys ? 2 : 1;
    const DWORD woke =
        ::WaitForMultipleObjects(count, handles.data(), FALSE, milliseconds);
    if (woke == WAIT_OBJECT_0) {
      // Ctrl-C or Ctrl-Break: both modes put back, and the end that the
      // console's own handling would have given. The restore ends the
      // program itself, seeing the event still set; this is for a
      // console it did not take.
      restore_terminal();
      ::ExitProcess(control_c_exit);
    }
    if (woke == WAIT_OBJECT_0 + 1) {
      bool resized = false;
      if (!read_console_input(resized)) {
        errno = EIO;
        return wake::failed;
      }
      if (console.keys_size > 0) {
        return wake::keys;
      }
      if (resized) {
        return wake::resized;
      }
      continue;
    }
    if (woke == WAIT_FAILED) {
      errno = EIO;
      return wake::failed;
    }
  }
}

}  // namespace hanoi::platform
