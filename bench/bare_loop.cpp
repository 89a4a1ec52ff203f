// bare_loop: the floor that hanoi is measured against. Makes 2^n - 1
// write(2) calls of one 7-byte line each, for the n given as its argument:
// the least that any program writing each move line on its own can do.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

int main(int argc, char** argv) {
  const long count = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (count < 1 || count > 62) {
    static constexpr char usage[] = "usage: bare_loop COUNT (1 to 62)\n";
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDERR_FILENO, usage, sizeof usage - 1);
    return 2;
  }
  const std::uint64_t lines = (std::uint64_t{1} << count) - 1;
  for (std::uint64_t i = 0; i < lines; ++i) {
    if (::write(STDOUT_FILENO, "A to C\n", 7) != 7) {
      return 1;
    }
  }
  return 0;
}
