// bare_loop: the floor that hanoi is measured against. Makes 2^n - 1
// write(2) calls of one 7-byte line each, for the n given as its argument:
// the least that any program writing each move line on its own can do.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
  constexpr long largest_count = 62;
  constexpr std::string_view line = "A to C\n";
  const long count = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (count < 1 || count > largest_count) {
    constexpr std::string_view usage = "usage: bare_loop COUNT (1 to 62)\n";
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDERR_FILENO, usage.data(), usage.size());
    return 2;
  }
  const std::uint64_t lines = (std::uint64_t{1} << count) - 1;
  for (std::uint64_t i = 0; i < lines; ++i) {
    if (::write(STDOUT_FILENO, line.data(), line.size()) !=
        static_cast<ssize_t>(line.size())) {
      return 1;
    }
  }
  return 0;
}
