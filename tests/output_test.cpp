// Completing writes that write(2) did not take whole, and reporting the
// ones that fail.

#include "output.h"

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
#include "same_text.h"
#include "table.h"

namespace {

struct partial_write_case {
  const char* name;
  ssize_t written;   // what the first write(2) returned
  int error;         // errno when it returned -1
  const char* rest;  // what must follow on standard output
};

constexpr partial_write_case partial_write_cases[] = {
    {"ShortWrite", 3, 0, "o C\n"},
    {"OneByteWritten", 1, 0, " to C\n"},
    {"InterruptedBeforeAnyByte", -1, EINTR, "A to C\n"},
    {"RefusedForNow", -1, EAGAIN, "A to C\n"},
};

class FinishWrite : public testing::TestWithParam<partial_write_case> {};

TEST_P(FinishWrite, CompletesTheLineWithoutLossOrRepeat) {
  const partial_write_case& c = GetParam();
  const std::string written = hanoi_test::capture_stdout([&] {
    errno = c.error;
    hanoi::finish_write("A to C\n", c.written);
  });
  EXPECT_EQ(written, c.rest);
}

INSTANTIATE_TEST_SUITE_P(Partial, FinishWrite,
                         testing::ValuesIn(partial_write_cases),
                         hanoi_test::row_name{});

// write(2) that returns 0 sets no errno: the message names a cause of its
// own, not whatever errno held before.
TEST(FinishWriteDeathTest, ReportsAWriteOfNothingAsAnInputOutputError) {
  EXPECT_EXIT(
      {
        errno = ENOENT;
        hanoi::finish_write("A to C\n", 0);
      },
      testing::ExitedWithCode(1),
      "^hanoi: cannot write to standard output: Input/output error\n$");
}

// A large write to a pipe that a signal cuts short is completed: the reader
// gets every byte once.
TEST(WriteOut, CompletesAWriteCutShortByASignal) {
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};  // no SA_RESTART: write(2) returns short
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &saved), 0);
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe(ends.data()), 0);
  std::string text;
  for (int i = 0; text.size() < 1'000'000; ++i) {
    text += std::to_string(i) + "\n";
  }
  const pthread_t writing = ::pthread_self();
  std::string received;
  std::thread reader([&] {
    // The pipe fills at once; the signal then finds the write waiting.
    using namespace std::chrono_literals;
    std::this_thread::sleep_for(100ms);
    ::pthread_kill(writing, SIGUSR1);
    std::array<char, 65536> buffer{};
    for (ssize_t got = 0;
         (got = ::read(ends[0], buffer.data(), buffer.size())) > 0;) {
      received.append(buffer.data(), static_cast<std::size_t>(got));
    }
  });
  const int saved_stdout = ::dup(STDOUT_FILENO);
  ::dup2(ends[1], STDOUT_FILENO);
  ::close(ends[1]);
  hanoi::write_out(text);
  ::dup2(saved_stdout, STDOUT_FILENO);  // the pipe's last writer goes
  ::close(saved_stdout);
  reader.join();
  ::close(ends[0]);
  ::sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_TRUE(hanoi_test::same_text(received, text));
}

}  // namespace
