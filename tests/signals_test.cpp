// Reading and writing when a signal interrupts the system call or the wait
// for a non-blocking descriptor: POSIX only, since Windows has no signals
// that interrupt a read or a write, and no non-blocking descriptors.

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "capture.h"
#include "child.h"
#include "output.h"
#include "reader.h"
#include "same_text.h"
#include "table.h"
#include "watchdog.h"

namespace {

using hanoi::read_status;
using hanoi_test::set_nonblocking;
using namespace std::chrono_literals;

// Installs a handler for SIGUSR1 without SA_RESTART, so that a signal makes
// a waiting read, write or select return early, for as long as it lives.
class interrupting_signal {
 public:
  interrupting_signal() {
    struct sigaction quiet {};
    quiet.sa_handler = [](int) {};
    EXPECT_EQ(::sigaction(SIGUSR1, &quiet, &saved_), 0);
  }
  ~interrupting_signal() { ::sigaction(SIGUSR1, &saved_, nullptr); }
  interrupting_signal(const interrupting_signal&) = delete;
  interrupting_signal& operator=(const interrupting_signal&) = delete;

 private:
  struct sigaction saved_ {};
};

struct pipe_case {
  const char* name;
  bool nonblocking;  // the program's end of the pipe; it then waits itself
};

constexpr pipe_case pipe_cases[] = {
    {"Blocking", false},
    {"NonBlocking", true},
};

class Interrupted : public testing::TestWithParam<pipe_case> {};

// A signal that interrupts a read which waits on a pipe (or the wait
// before it) is no end of the input and no failure: the reader goes on and
// takes the answer that comes after it.
TEST_P(Interrupted, ReadIsRetried) {
  const hanoi_test::watchdog limit(10);
  const interrupting_signal signal;  // read(2) and select(2) fail with EINTR
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe(ends.data()), 0);
  if (GetParam().nonblocking) {
    set_nonblocking(ends[0]);
  }
  const pthread_t reading = ::pthread_self();
  std::thread writer([&] {
    std::this_thread::sleep_for(100ms);
    ::pthread_kill(reading, SIGUSR1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(::write(ends[1], "7\n", 2), 2);
    ::close(ends[1]);
  });
  hanoi::answer_reader reader(ends[0]);
  const hanoi::read_result result = reader.read_count();
  writer.join();
  EXPECT_EQ(result.status, read_status::ok);
  EXPECT_EQ(result.count, 7);
  ::close(ends[0]);
}

// A large write to a pipe that a signal cuts short (or whose wait for room
// it interrupts) is completed: the reader gets every byte once.
TEST_P(Interrupted, WriteIsCompleted) {
  const hanoi_test::watchdog limit(10);
  const interrupting_signal signal;  // write(2) returns short
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe(ends.data()), 0);
  if (GetParam().nonblocking) {
    set_nonblocking(ends[1]);
  }
  std::string text;
  for (int i = 0; text.size() < 1'000'000; ++i) {
    text += std::to_string(i) + "\n";
  }
  const pthread_t writing = ::pthread_self();
  std::string received;
  std::thread reader([&] {
    // The pipe fills at once; the signal then finds the write waiting.
    std::this_thread::sleep_for(100ms);
    ::pthread_kill(writing, SIGUSR1);
    received = hanoi_test::read_all(ends[0]);
  });
  hanoi_test::with_stdout(ends[1], [&] { hanoi::write_out(text); });
  ::close(ends[1]);  // the pipe's last writer goes
  reader.join();
  ::close(ends[0]);
  EXPECT_TRUE(hanoi_test::same_text(received, text));
}

// An error message meets the same pipe full, and waits for room as any
// output does: it arrives whole, after what filled the pipe.
TEST(WriteError, WaitsForRoomOnANonBlockingStandardError) {
  const hanoi_test::watchdog limit(10);
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe(ends.data()), 0);
  set_nonblocking(ends[1]);
  std::string filler;
  const std::string block(4096, 'f');
  while (::write(ends[1], block.data(), block.size()) > 0) {
    filler += block;
  }
  ASSERT_EQ(errno, EAGAIN);
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(100ms);
    received = hanoi_test::read_all(ends[0]);
  });
  hanoi_test::with_stderr(ends[1], [] {
    hanoi::write_error({"hanoi: ", "a message that must not be lost", "\n"});
  });
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_TRUE(hanoi_test::same_text(
      received, filler + "hanoi: a message that must not be lost\n"));
}

INSTANTIATE_TEST_SUITE_P(Pipes, Interrupted, testing::ValuesIn(pipe_cases),
                         hanoi_test::row_name{});

}  // namespace
