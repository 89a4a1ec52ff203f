#include "capture.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform.h"

namespace hanoi_test {
namespace {

[[noreturn]] void fail_system(const char* what, int error = errno) {
  throw std::system_error(error, std::generic_category(), what);
}

// The descriptor calls the tests need beyond reading and writing, by their
// Windows names there: the POSIX names are deprecated in its C runtime.
#if defined(_WIN32)
int duplicate(int fd) { return ::_dup(fd); }
void duplicate_onto(int fd, int onto) { (void)::_dup2(fd, onto); }
void close_descriptor(int fd) { (void)::_close(fd); }
std::int64_t seek(int fd, std::int64_t offset, int whence) {
  return ::_lseeki64(fd, offset, whence);
}
#else
int duplicate(int fd) { return ::dup(fd); }
void duplicate_onto(int fd, int onto) { (void)::dup2(fd, onto); }
void close_descriptor(int fd) { (void)::close(fd); }
std::int64_t seek(int fd, std::int64_t offset, int whence) {
  return ::lseek(fd, static_cast<off_t>(offset), whence);
}
#endif

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::ptrdiff_t written =
        hanoi::platform::write_some(fd, bytes.data(), bytes.size());
    if (written <= 0) {
      fail_system("write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// An empty file that belongs to this process alone and goes away with its
// last descriptor: in memory where the system offers that, a temporary file
// elsewhere. Binary on Windows too: no byte is changed on its way.
#if defined(_WIN32)
// The C runtime's tmpfile() picks a name and opens it in two steps, so two
// processes that start together can get the same file, and it writes to
// the root of the drive, which an ordinary user may not. Here the name is
// this process's own (its id and a counter), in the user's temporary
// folder, and creating it fails rather than open a file that exists.
int empty_file() {
  static std::atomic<unsigned> files_made{0};
  std::array<char, MAX_PATH + 1> folder{};
  const DWORD length =
      ::GetTempPathA(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length >= folder.size()) {
    fail_system("the temporary folder", ENAMETOOLONG);
  }
  const std::string prefix = std::string(folder.data(), length) +
                             "hanoi-test-" + std::to_string(::_getpid()) + "-";
  for (;;) {
    const std::string path = prefix + std::to_string(++files_made) + ".tmp";
    int fd = -1;
    const errno_t error =
        ::_sopen_s(&fd, path.c_str(),
                   _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY,
                   _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (error == 0) {
      return fd;
    }
    // Left behind by an earlier process of the same id: take the next name.
    if (error != EEXIST) {
      fail_system("a file for the test", error);
    }
  }
}
#elif defined(MFD_CLOEXEC)
int empty_file() {
  const int fd = ::memfd_create("hanoi-test", MFD_CLOEXEC);
  if (fd < 0) {
    fail_system("a file for the test");
  }
  return fd;
}
#else
// Where there is no memfd_create (macOS), tmpfile() opens a file of a
// name of this process's own and unlinks it at once.
int empty_file() {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    fail_system("tmpfile");
  }
  const int fd = ::dup(::fileno(file));
  (void)std::fclose(file);
  if (fd < 0) {
    fail_system("a file for the test");
  }
  return fd;
}
#endif

void with_output(int standard, int fd, const std::function<void()>& body) {
  // Nothing the test printed may land in `fd`.
  (void)std::fflush(standard == 1 ? stdout : stderr);
  const int saved = duplicate(standard);
  duplicate_onto(fd, standard);
  body();
  duplicate_onto(saved, standard);
  close_descriptor(saved);
}

}  // namespace

int memory_file(std::string_view content) {
  const int fd = empty_file();
  write_all(fd, content);
  seek(fd, 0, SEEK_SET);
  return fd;
}

std::int64_t offset_of(int fd) { return seek(fd, 0, SEEK_CUR); }

void close_file(int fd) { close_descriptor(fd); }

std::string read_all(int fd) {
  std::string content;
  std::array<char, 65536> buffer{};
  for (;;) {
    const std::ptrdiff_t got =
        hanoi::platform::read_some(fd, buffer.data(), buffer.size());
    if (got < 0) {
      fail_system("read");
    }
    if (got == 0) {
      return content;
    }
    content.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

void with_stdout(int fd, const std::function<void()>& body) {
  with_output(1, fd, body);
}

void with_stderr(int fd, const std::function<void()>& body) {
  with_output(2, fd, body);
}

std::string capture_stdout(const std::function<void()>& body) {
  const int file = empty_file();
  with_stdout(file, body);
  seek(file, 0, SEEK_SET);
  std::string written = read_all(file);
  close_descriptor(file);
  return written;
}

}  // namespace hanoi_test
