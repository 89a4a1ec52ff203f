// Completing writes that write(2) did not take whole.

#include "output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "capture.h"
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

}  // namespace
