#include "capture.h"

#include <sys/mman.h>
#include <unistd.h>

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
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) {
      fail_system("write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string read_all(int fd) {
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      fail_system("read");
    }
    if (got == 0) {
      return content;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

int memory_file(std::string_view content) {
  const int fd = ::memfd_create("hanoi-test", MFD_CLOEXEC);
  if (fd < 0) {
    fail_system("memfd_create");
  }
  write_all(fd, content);
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string capture_stdout(const std::function<void()>& body) {
  const int file = memory_file("");
  (void)std::fflush(stdout);  // nothing the test printed may land in the file
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(file, STDOUT_FILENO);
  body();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::lseek(file, 0, SEEK_SET);
  std::string written = read_all(file);
  ::close(file);
  return written;
}

}  // namespace hanoi_test
