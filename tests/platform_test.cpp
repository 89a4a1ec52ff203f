// The platform layer's own answers, where the program's tests cannot make
// the system give them: a wait that fails, on Windows the causes that the
// C runtime reports as EINVAL, and Windows' 16-bit command line in UTF-8.

#include "platform.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>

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

struct utf16_case {
  const char* name;
  std::wstring units;  // one 16-bit unit an element
  std::string utf8;
};

const utf16_case utf16_cases[] = {
    {"Ascii", {L'a', L'\''}, "a'"},
    {"TwoBytes", {wchar_t{0xe9}}, "\xc3\xa9"},
    // Each boundary of the encoder, on both sides.
    {"LastOfOneByte", {wchar_t{0x7f}}, "\x7f"},
    {"FirstOfTwoBytes", {wchar_t{0x80}}, "\xc2\x80"},
    {"LastOfTwoBytes", {wchar_t{0x7ff}}, "\xdf\xbf"},
    {"FirstOfThreeBytes", {wchar_t{0x800}}, "\xe0\xa0\x80"},
    {"LastOfThreeBytes", {wchar_t{0xffff}}, "\xef\xbf\xbf"},
    {"FirstPair", {wchar_t{0xd800}, wchar_t{0xdc00}}, "\xf0\x90\x80\x80"},
    {"ThreeBytes",
     {wchar_t{0x65e5}, wchar_t{0x672c}},
     "\xe6\x97\xa5\xe6\x9c\xac"},
    {"ReplacementCharacter", {wchar_t{0xfffd}}, "\xef\xbf\xbd"},
    {"Pair", {wchar_t{0xd83d}, wchar_t{0xde00}}, "\xf0\x9f\x98\x80"},
    {"LastPair", {wchar_t{0xdbff}, wchar_t{0xdfff}}, "\xf4\x8f\xbf\xbf"},
    // Alone, a surrogate is its generalized three bytes, which no UTF-8
    // holds, and so they are shown escaped.
    {"LoneHigh", {wchar_t{0xd83d}, L'x'}, "\xed\xa0\xbdx"},
    {"LoneLow", {L'x', wchar_t{0xde00}}, "x\xed\xb8\x80"},
    {"HighAtTheEnd", {L'x', wchar_t{0xd800}}, "x\xed\xa0\x80"},
    {"LowBeforeHigh",
     {wchar_t{0xdc00}, wchar_t{0xd800}},
     "\xed\xb0\x80\xed\xa0\x80"},
    {"LowTwice",
     {wchar_t{0xdc00}, wchar_t{0xdc00}},
     "\xed\xb0\x80\xed\xb0\x80"},
    // The unit just past the low surrogates is no low one.
    {"HighBeforePastTheSurrogates",
     {wchar_t{0xd800}, wchar_t{0xe000}},
     "\xed\xa0\x80\xee\x80\x80"},
    {"Empty", {}, ""},
};

class Utf16 : public testing::TestWithParam<utf16_case> {};

TEST_P(Utf16, BecomesUtf8UnitByUnit) {
  EXPECT_EQ(hanoi::platform::utf8_of_utf16(GetParam().units), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Utf16, testing::ValuesIn(utf16_cases),
                         hanoi_test::row_name{});

}  // namespace
