// watchdog.h: a time limit for a test that waits on a read or a write in
// its own process (POSIX only), where a hang would otherwise last until
// CTest's own limit.
#pragma once

#include <unistd.h>

#include <csignal>
#include <string_view>

namespace hanoi_test {

// Ends the test process with a message and exit status 1 if it is still
// there `seconds` from now; the limit ends with the watchdog.
class watchdog {
 public:
  explicit watchdog(unsigned seconds) {
    (void)std::signal(SIGALRM, [](int) {
      constexpr std::string_view message =
          "\nthe test waited past its time limit\n";
      // Nothing more to do if it fails: the exit status says it too.
      [[maybe_unused]] const ssize_t written =
          ::write(STDERR_FILENO, message.data(), message.size());
      ::_exit(1);
    });
    ::alarm(seconds);
  }
  ~watchdog() { ::alarm(0); }
  watchdog(const watchdog&) = delete;
  watchdog& operator=(const watchdog&) = delete;
};

}  // namespace hanoi_test
