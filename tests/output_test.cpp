// Completing writes that write(2) did not take whole, and reporting the
// ones that fail.

#include "output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "capture.h"
#include "table.h"

namespace {

struct partial_write_case {
  const char* name;
  std::ptrdiff_t written;  // what the first write returned
  int error;               // errno when it returned -1
  const char* rest;        // what must follow on standard output
};

constexpr partial_write_case partial_write_cases[] = {
    {"ShortWrite", 3, 0, "o C\n"},
    {"OneByteWritten", 1, 0, " to C\n"},
    {"InterruptedBeforeAnyByte", -1, EINTR, "A to C\n"},
#if !defined(_WIN32)  // Windows has no non-blocking descriptors
    {"RefusedForNow", -1, EAGAIN, "A to C\n"},
#endif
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

}  // namespace
