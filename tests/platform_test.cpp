// The platform layer's own answers, where the program's tests cannot make
// the system give them: a wait that fails, and on Windows the causes that
// the C runtime reports as EINVAL.

#include "platform.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>

#include "table.h"

#if defined(_WIN32)
#include <winerror.h>
#else
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>

#include "watchdog.h"
#endif

namespace {

#if !defined(_WIN32)
// A wait that fails says so at once, so that the caller reports it rather
// than wait or spin for ever.
TEST(Wait, ReportsADescriptorItCannotWaitFor) {
  const hanoi_test::watchdog limit(10);
  EXPECT_EQ(hanoi::platform::wait_for_input(-1), EBADF);
  EXPECT_EQ(hanoi::platform::wait_for_output(-1), EBADF);
  // A descriptor just closed: the system itself refuses it.
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe(ends.data()), 0);
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(hanoi::platform::wait_for_input(ends[0]), EBADF);
  EXPECT_EQ(hanoi::platform::wait_for_output(ends[1]), EBADF);
}

// An fd_set holds the descriptors below FD_SETSIZE alone: one at
// FD_SETSIZE is refused, not written past the end of the set.
TEST(Wait, RefusesADescriptorTooLargeForSelect) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit before = limit;
  if (limit.rlim_cur <= FD_SETSIZE) {
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, FD_SETSIZE + 1);
    if (limit.rlim_cur <= FD_SETSIZE ||
        ::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      GTEST_SKIP() << "RLIMIT_NOFILE cannot be raised past FD_SETSIZE ("
                   << FD_SETSIZE << "): the wait on descriptor FD_SETSIZE "
                   << "is not tried";
    }
  }
  const hanoi_test::watchdog watch(10);
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe(ends.data()), 0);
  ASSERT_EQ(::dup2(ends[1], FD_SETSIZE), FD_SETSIZE);
  EXPECT_EQ(hanoi::platform::wait_for_output(FD_SETSIZE), EBADF);
  ASSERT_EQ(::dup2(ends[0], FD_SETSIZE), FD_SETSIZE);
  EXPECT_EQ(hanoi::platform::wait_for_input(FD_SETSIZE), EBADF);
  ::close(FD_SETSIZE);
  ::close(ends[0]);
  ::close(ends[1]);
  (void)::setrlimit(RLIMIT_NOFILE, &before);
}
#else
struct system_error_case {
  const char* name;
  unsigned long system_error;  // what _doserrno holds
  int error;                   // what last_error() makes of it
};

constexpr system_error_case system_error_cases[] = {
    {"BrokenPipe", ERROR_BROKEN_PIPE, EPIPE},
    {"NoData", ERROR_NO_DATA, EPIPE},
    {"PipeNotConnected", ERROR_PIPE_NOT_CONNECTED, EPIPE},
    {"DiskFull", ERROR_DISK_FULL, ENOSPC},
    {"HandleDiskFull", ERROR_HANDLE_DISK_FULL, ENOSPC},
    {"AnythingElse", ERROR_ACCESS_DENIED, EINVAL},
};

class LastError : public testing::TestWithParam<system_error_case> {};

// The C runtime says EINVAL for these; the system's own code says what
// happened.
TEST_P(LastError, NamesTheSystemsCause) {
  const system_error_case& c = GetParam();
  _doserrno = c.system_error;
  errno = EINVAL;
  EXPECT_EQ(hanoi::platform::last_error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Windows, LastError,
                         testing::ValuesIn(system_error_cases),
                         hanoi_test::row_name{});

// Any other errno is taken as it stands.
TEST(LastError, KeepsAnErrnoThatSaysWhatHappened) {
  _doserrno = ERROR_BROKEN_PIPE;
  errno = EBADF;
  EXPECT_EQ(hanoi::platform::last_error(), EBADF);
}
#endif

}  // namespace
