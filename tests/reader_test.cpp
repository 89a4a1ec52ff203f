// The answer reader: disk counts, whole lines and the rest of a line; what
// is taken, what is returned, what is left, and what is given back.

#include "reader.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture.h"
#include "table.h"
#if !defined(_WIN32)
#include "child.h"
#endif

namespace {

using hanoi::read_status;
using namespace std::string_view_literals;

struct read_case {
  const char* name;
  std::string_view input;
  read_status status;
  std::int32_t count;      // checked when status is ok
  std::uint64_t consumed;  // bytes taken by the read
};

constexpr read_case read_cases[] = {
    {"Plain", "3\n", read_status::ok, 3, 1},
    {"PlusSign", "+2\n", read_status::ok, 2, 2},
    {"MinusSign", "-2\n", read_status::ok, -2, 2},
    {"Zero", "0", read_status::ok, 0, 1},
    {"LeadingZeros", "007", read_status::ok, 7, 3},
    {"BlanksAndLineEnds", " \t\r\n\n\v\f 12 ", read_status::ok, 12, 10},
    {"StopsAtText", "3abc\n", read_status::ok, 3, 1},
    {"StopsAtSecondNumber", "2 1\n", read_status::ok, 2, 1},
    {"StopsAtCarriageReturn", "5\r\n", read_status::ok, 5, 1},
    {"Int32Max", "2147483647\n", read_status::ok, 2147483647, 10},
    {"Int32Min", "-2147483648\n", read_status::ok, INT32_MIN, 11},
    {"Int32MaxPlusOne", "2147483648\n", read_status::too_large, 0, 10},
    {"Huge", "99999999999999999999x", read_status::too_large, 0, 20},
    {"Int32MinMinusOne", "-2147483649\n", read_status::too_small, 0, 11},
    {"TenTimesInt32Min", "-21474836480\n", read_status::too_small, 0, 12},
    {"Word", "abc\n", read_status::not_a_number, 0, 0},
    {"LetterThenDigit", "  x5\n", read_status::not_a_number, 0, 2},
    {"Point", ".5\n", read_status::not_a_number, 0, 0},
    {"LonePlus", "+\n", read_status::not_a_number, 0, 1},
    {"SignThenBlank", "- 2\n", read_status::not_a_number, 0, 1},
    {"DoubleSign", "+-2\n", read_status::not_a_number, 0, 1},
    {"SignAtEnd", "-", read_status::not_a_number, 0, 1},
    {"HighByte", "\xc3\xa9", read_status::not_a_number, 0, 0},
    {"NulByte", "\0001"sv, read_status::not_a_number, 0, 0},  // NUL, then 1
    {"Empty", "", read_status::end_of_input, 0, 0},
    {"OnlyBlanks", " \n\t\n", read_status::end_of_input, 0, 4},
};

class ReadCount : public testing::TestWithParam<read_case> {};

TEST_P(ReadCount, ReturnsWhatTheInputSays) {
  const read_case& c = GetParam();
  const int fd = hanoi_test::memory_file(c.input);
  hanoi::answer_reader reader(fd);
  const hanoi::read_result result = reader.read_count();
  EXPECT_EQ(result.status, c.status);
  if (c.status == read_status::ok) {
    EXPECT_EQ(result.count, c.count);
  }
  EXPECT_EQ(reader.consumed(), c.consumed);
  hanoi_test::close_file(fd);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadCount, testing::ValuesIn(read_cases),
                         hanoi_test::row_name{});

// A number of any length is taken whole, in constant space, far past the
// reader's buffer.
TEST(ReadCount, TakesAMillionDigitNumberWhole) {
  const std::string zeros(1'000'000, '0');
  struct {
    std::string input;
    read_status status;
    std::int32_t count;
  } const cases[] = {
      {"1" + zeros + "\n", read_status::too_large, 0},
      {"-1" + zeros + "\n", read_status::too_small, 0},
      {zeros + "7\n", read_status::ok, 7},
      {"-" + zeros + "7\n", read_status::ok, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 3));
    const int fd = hanoi_test::memory_file(c.input);
    hanoi::answer_reader reader(fd);
    const hanoi::read_result result = reader.read_count();
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.count, c.count);
    EXPECT_EQ(reader.consumed(), c.input.size() - 1);
    hanoi_test::close_file(fd);
  }
}

TEST(Reader, DiscardLineSkipsThroughTheLineEndOrToTheEnd) {
  const int fd = hanoi_test::memory_file("abc 12\n7\nxyz");
  hanoi::answer_reader reader(fd);
  EXPECT_EQ(reader.read_count().status, read_status::not_a_number);
  reader.discard_line();
  const hanoi::read_result seven = reader.read_count();
  EXPECT_EQ(seven.status, read_status::ok);
  EXPECT_EQ(seven.count, 7);
  EXPECT_EQ(reader.read_count().status, read_status::not_a_number);
  reader.discard_line();
  EXPECT_EQ(reader.consumed(), 12U);
  EXPECT_EQ(reader.read_count().status, read_status::end_of_input);
  hanoi_test::close_file(fd);
}

struct discard_case {
  const char* name;
  std::string_view input;  // an answer that is no number, and more
  std::uint64_t consumed;  // where discarding the rest of its line stops
};

constexpr discard_case discard_cases[] = {
    {"LineFeed", "abc 12\nNEXT", 7},
    {"CarriageReturnLineFeed", "abc\r\nNEXT", 5},
    // The LF after the CR belongs to its line end; the next LF does not.
    {"CarriageReturnLineFeedThenEmptyLine", "abc\r\n\nNEXT", 5},
    {"LoneCarriageReturn", "abc\rNEXT", 4},
    {"TwoCarriageReturns", "abc\r\rNEXT", 4},
    {"LineFeedThenCarriageReturn", "abc\n\rNEXT", 4},
    {"CarriageReturnAtTheEnd", "abc\r", 4},
    {"EndOfInput", "abc", 3},
};

class DiscardLine : public testing::TestWithParam<discard_case> {};

// A line ends at LF, at CR LF (one line end, not two), or at a CR alone.
TEST_P(DiscardLine, StopsAfterTheLineEnd) {
  const discard_case& c = GetParam();
  const int fd = hanoi_test::memory_file(c.input);
  hanoi::answer_reader reader(fd);
  ASSERT_EQ(reader.read_count().status, read_status::not_a_number);
  reader.discard_line();
  EXPECT_EQ(reader.consumed(), c.consumed);
  hanoi_test::close_file(fd);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, DiscardLine,
                         testing::ValuesIn(discard_cases),
                         hanoi_test::row_name{});

// The reader takes 4096 bytes a read from a file.
constexpr std::size_t one_read = 4096;

struct line_case {
  const char* name;
  std::string input;
  std::vector<std::string> lines;  // every line handed over, in order
  read_status end;                 // what the read after the last one says
  // Where the input fails: it is closed as the first run is handed over,
  // so that the next read from the system fails.
  bool fails = false;
  std::string before_end = {};  // what the read that ends hands over
};

const line_case line_cases[] = {
    {"LineFeed", "ab\ncd\n", {"ab", "cd"}, read_status::end_of_input},
    {"CarriageReturnLineFeed",
     "ab\r\ncd\r\n",
     {"ab", "cd"},
     read_status::end_of_input},
    {"LoneCarriageReturn", "ab\rcd\r", {"ab", "cd"}, read_status::end_of_input},
    {"EmptyLineAfterCarriageReturnLineFeed",
     "a\r\n\nb\n",
     {"a", "", "b"},
     read_status::end_of_input},
    {"EmptyLineAfterLineFeed",
     "a\n\nb",
     {"a", "", "b"},
     read_status::end_of_input},
    {"EveryLineEnd",
     "a\r\nb\n\nc",
     {"a", "b", "", "c"},
     read_status::end_of_input},
    {"LastLineCutShortByTheEnd",
     "ab\ncd",
     {"ab", "cd"},
     read_status::end_of_input},
    {"EndAfterOneLine", "ab\n", {"ab"}, read_status::end_of_input},
    {"Nothing", "", {}, read_status::end_of_input},
    // The CR is the last byte of one read, its LF the first of the next.
    {"CarriageReturnEndsARead",
     std::string(one_read - 1, 'x') + "\r\nnext\n",
     {std::string(one_read - 1, 'x'), "next"},
     read_status::end_of_input},
    // The bytes of the first read are handed over, then the failure.
    {"FailureInTheMiddle",
     std::string(2 * one_read, 'x') + "\n",
     {},
     read_status::failed,
     true,
     std::string(one_read, 'x')},
};

class ReadLine : public testing::TestWithParam<line_case> {};

TEST_P(ReadLine, HandsOverEachLineAndTakesItsLineEnd) {
  const line_case& c = GetParam();
  int fd = hanoi_test::memory_file(c.input);
  hanoi::answer_reader reader(fd);
  std::vector<std::string> lines;
  std::string line;
  read_status status = read_status::ok;
  for (;;) {
    line.clear();
    status = reader.read_line([&](std::string_view run) {
      if (c.fails && fd >= 0) {
        hanoi_test::close_file(fd);
        fd = -1;
      }
      line += run;
    });
    if (status != read_status::ok) {
      break;
    }
    lines.push_back(line);
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(status, c.end);
  EXPECT_EQ(line, c.before_end);
  if (fd >= 0) {
    hanoi_test::close_file(fd);
  }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ReadLine, testing::ValuesIn(line_cases),
                         hanoi_test::row_name{});

// Lines and counts read one after the other: a CR that ended a line does
// not swallow the LF of the line after the count.
struct held_case {
  const char* name;
  std::string input;       // a count, and the rest
  std::string held;        // what the reader hands over of its line
  std::uint64_t consumed;  // what it has taken then
  read_status next;        // what the next count is
};

const held_case held_cases[] = {
    {"Keys", "3 ac\n5\n", " ac", 5, read_status::ok},
    {"NothingMore", "3\n5\n", "", 2, read_status::ok},
    {"CarriageReturnLineFeed", "3 ac\r\n5", " ac", 5, read_status::ok},
    {"LoneCarriageReturn", "3 ac\r5", " ac", 5, read_status::ok},
    {"EndOfInput", "3 ac", " ac", 4, read_status::end_of_input},
    {"NothingAtAll", "3", "", 1, read_status::end_of_input},
    // Only what one read brought: the rest of the line is not read.
    {"LongerThanARead", "3" + std::string(5000, 'a'), std::string(4095, 'a'),
     4096, read_status::not_a_number},
};

class HeldLine : public testing::TestWithParam<held_case> {};

// The rest of the count's line is handed over from the buffer, its line
// end taken too, and the next count is read after it.
TEST_P(HeldLine, IsHandedOverAndTaken) {
  const held_case& c = GetParam();
  const int fd = hanoi_test::memory_file(c.input);
  hanoi::answer_reader reader(fd);
  ASSERT_EQ(reader.read_count().status, read_status::ok);
  EXPECT_EQ(reader.take_held_line(), c.held);
  EXPECT_EQ(reader.consumed(), c.consumed);
  const hanoi::read_result next = reader.read_count();
  EXPECT_EQ(next.status, c.next);
  if (c.next == read_status::ok) {
    EXPECT_EQ(next.count, 5);
  }
  hanoi_test::close_file(fd);
}

INSTANTIATE_TEST_SUITE_P(Lines, HeldLine, testing::ValuesIn(held_cases),
                         hanoi_test::row_name{});

TEST(Reader, KeepsTheLineEndsApartAcrossCountsAndLines) {
  const int fd = hanoi_test::memory_file("x\r5\nAB");
  hanoi::answer_reader reader(fd);
  std::string line;
  const auto collect = [&line](std::string_view run) { line += run; };
  ASSERT_EQ(reader.read_line(collect), read_status::ok);
  EXPECT_EQ(line, "x");
  const hanoi::read_result five = reader.read_count();
  ASSERT_EQ(five.status, read_status::ok);
  EXPECT_EQ(five.count, 5);
  line.clear();
  ASSERT_EQ(reader.read_line(collect), read_status::ok);
  EXPECT_EQ(line, "");
  line.clear();
  ASSERT_EQ(reader.read_line(collect), read_status::ok);
  EXPECT_EQ(line, "AB");
  hanoi_test::close_file(fd);
}

#if !defined(_WIN32)  // no SOCK_SEQPACKET there
// Lines cut by a read at every place: a socket of records hands the
// reader each piece in a read of its own. Every run is a piece of one
// line, never empty and never with a line end; a CR that ends one read
// with its LF at the start of the next is one line end.
TEST(ReadLineRuns, HandOverWhateverEachReadBrought) {
  const std::string input = "ab c\r\nxyz\rq\n\nend";
  const std::vector<std::string> lines = {"ab c", "xyz", "q", "", "end"};
  if (!hanoi_test::has_packet_sockets()) {
    GTEST_SKIP() << "this system has no SOCK_SEQPACKET socket pairs";
  }
  for (std::size_t cut = 1; cut < input.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::array<int, 2> ends{};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends.data()), 0);
    ASSERT_EQ(::write(ends[1], input.data(), cut), static_cast<ssize_t>(cut));
    ASSERT_EQ(::write(ends[1], input.data() + cut, input.size() - cut),
              static_cast<ssize_t>(input.size() - cut));
    ::shutdown(ends[1], SHUT_WR);
    hanoi::answer_reader reader(ends[0]);
    std::vector<std::string> got;
    for (;;) {
      std::string line;
      const read_status status =
          reader.read_line([&line](std::string_view run) {
            EXPECT_FALSE(run.empty());
            EXPECT_EQ(run.find_first_of("\r\n"), std::string_view::npos);
            line += run;
          });
      if (status != read_status::ok) {
        EXPECT_EQ(status, read_status::end_of_input);
        break;
      }
      got.push_back(line);
    }
    EXPECT_EQ(got, lines);
    ::close(ends[0]);
    ::close(ends[1]);
  }
}
#endif

#if !defined(_WIN32)  // Windows gives nothing back (see platform.h)
// The bytes read ahead but not taken go back to the reader's own input,
// whichever descriptor it is.
TEST(Reader, GivesUnreadInputBackToItsOwnDescriptor) {
  const int fd = hanoi_test::memory_file("5 rest\n");
  hanoi::answer_reader reader(fd);
  ASSERT_EQ(reader.read_count().count, 5);
  reader.give_back();
  EXPECT_EQ(hanoi_test::offset_of(fd), 1);
  hanoi_test::close_file(fd);
}
#endif

// A failed read is final, never the end of the input: the read that meets
// it says so, and so does every later one.
TEST(ReadCount, ReportsAFailedRead) {
  hanoi::answer_reader reader(-1);
  for (int i = 0; i < 2; ++i) {
    const hanoi::read_result result = reader.read_count();
    EXPECT_EQ(result.status, read_status::failed);
    EXPECT_EQ(result.error, EBADF);
  }
}

}  // namespace
