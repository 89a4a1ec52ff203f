#include "capture.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace hanoi_test {
namespace {

[[noreturn]] void fail_system(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written =
        ::write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (written <= 0) {
      fail_system("write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// An empty file that no other process sees and that goes away with its
// last descriptor: in memory where the system offers that, a temporary file
// elsewhere. Binary on Windows too: no byte is changed on its way.
int empty_file() {
#if defined(MFD_CLOEXEC)
  const int fd = ::memfd_create("hanoi-test", MFD_CLOEXEC);
#else
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    fail_system("tmpfile");
  }
  const int fd = ::dup(::fileno(file));
  (void)std::fclose(file);
#endif
  if (fd < 0) {
    fail_system("a file for the test");
  }
  return fd;
}

}  // namespace

int memory_file(std::string_view content) {
  const int fd = empty_file();
  write_all(fd, content);
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string read_all(int fd) {
  std::string content;
  std::array<char, 65536> buffer{};
  for (;;) {
    const auto got =
        ::read(fd, buffer.data(), static_cast<unsigned>(buffer.size()));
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
  (void)std::fflush(stdout);  // nothing the test printed may land in `fd`
  const int saved = ::dup(1);
  ::dup2(fd, 1);
  body();
  ::dup2(saved, 1);
  ::close(saved);
}

std::string capture_stdout(const std::function<void()>& body) {
  const int file = empty_file();
  with_stdout(file, body);
  ::lseek(file, 0, SEEK_SET);
  std::string written = read_all(file);
  ::close(file);
  return written;
}

}  // namespace hanoi_test
