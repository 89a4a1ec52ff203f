// The real hanoi executable, driven through pipes, a pseudo-terminal and
// failing outputs, compared byte for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <deque>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "build_info.h"
#include "capture.h"
#include "child.h"
#include "dialogue_text.h"
#include "reference.h"
#include "same_text.h"
#include "table.h"

namespace {

using hanoi_test::child;
using hanoi_test::exited_with;
using hanoi_test::input_from;
using hanoi_test::killed_by;
using hanoi_test::outcome;
using hanoi_test::output_to;
using hanoi_test::run_hanoi;
using hanoi_test::same_text;
using namespace std::chrono_literals;

using hanoi_test::banner;
using hanoi_test::header;
using hanoi_test::last_turn;
using hanoi_test::prompt;
const std::string no_number =
    "Please enter a whole number of disks (0 or less ends the program).\n";
const std::string too_many =
    "That is too many disks: the largest number accepted is 2147483647.\n";

const std::string one = "A to C\n";
const std::string two = "A to B\nA to C\nB to C\n";
const std::string three =
    "A to C\nA to B\nC to B\nA to C\nB to A\nB to C\nA to C\n";

std::string moves_of(int count) {
  std::string lines;
  hanoi_test::recursive_moves('A', 'C', 'B', count, lines);
  return lines;
}

std::string turn(const std::string& moves) {
  return banner + prompt + header + moves;
}
// A turn whose first answer is refused with `hint`, then answered `moves`.
std::string refused_turn(const std::string& hint, const std::string& moves) {
  return banner + prompt + hint + prompt + header + moves;
}

TEST(Transcript, AnswerTwoThenZeroByteForByte) {
  const outcome result = run_hanoi("2\n0\n");
  EXPECT_EQ(result.out,
            "\n\nLet's play with the Tower of Hanoi puzzle with three pegs:\n"
            "Source peg is A, Medium peg is B, the destination peg is C.\n\n"
            "What is the number of disks initially on A? \n"
            "The followins is the sequence of moves to move disks one by one\n"
            "following the rules until all disks are moved to C\n\n"
            "A to B\nA to C\nB to C\n"
            "\n\nLet's play with the Tower of Hanoi puzzle with three pegs:\n"
            "Source peg is A, Medium peg is B, the destination peg is C.\n\n"
            "What is the number of disks initially on A? \n"
            "The followins is the sequence of moves to move disks one by one\n"
            "following the rules until all disks are moved to C\n\n");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(exited_with(result, 0));
}

struct transcript_case {
  const char* name;
  std::string input;
  std::string output;
};

const transcript_case transcript_cases[] = {
    {"Three", "3\n0\n", turn(three) + last_turn},
    {"One", "1\n0\n", turn(one) + last_turn},
    {"Zero", "0\n", last_turn},
    {"Negative", "-2\n1\n", last_turn},
    {"TwoNumbersOnOneLine", "2 1\n0\n", turn(two) + turn(one) + last_turn},
    {"PlusSign", "+2\n0\n", turn(two) + last_turn},
    {"BlanksAndEmptyLinesFirst", "\n  \n\t 1\n0\n", turn(one) + last_turn},
    {"CarriageReturnLineEnds", "1\r\n0\r\n", turn(one) + last_turn},
    {"EndOfInputAtOnce", "", last_turn},
    {"EndOfInputAfterATurn", "3\n", turn(three) + last_turn},
    {"EndOfInputAfterBlanks", "1\n \n\n", turn(one) + last_turn},
    {"Word", "abc\n1\n0\n", refused_turn(no_number, one) + last_turn},
    {"LetterThenDigit", "x5\n0\n", refused_turn(no_number, "")},
    {"LonePlus", "+\n0\n", refused_turn(no_number, "")},
    {"SignThenBlank", "- 2\n0\n", refused_turn(no_number, "")},
    {"Point", ".5\n0\n", refused_turn(no_number, "")},
    {"RestOfRefusedLineDropped", "abc 2\n0\n", refused_turn(no_number, "")},
    {"WordAtEndOfInput", "abc", refused_turn(no_number, "")},
    {"RefusedLineEndsAtACarriageReturn", "abc\r2\r0\r",
     refused_turn(no_number, two) + last_turn},
    {"RefusedLineEndsAtCarriageReturnLineFeed", "abc\r\n2\r\n0\r\n",
     refused_turn(no_number, two) + last_turn},
    {"TwoRefusals", "a\nb\n1\n0\n",
     banner + prompt + no_number + prompt + no_number + prompt + header + one +
         last_turn},
    {"TextAfterNumberMeetsNextTurn", "3abc\n0\n",
     turn(three) + refused_turn(no_number, "")},
    {"Int32MaxPlusOne", "2147483648\n0\n", refused_turn(too_many, "")},
    {"TooLargeRestDropped", "99999999999999999999 1\n1\n0\n",
     refused_turn(too_many, one) + last_turn},
    {"Int32Min", "-2147483648\n1\n", last_turn},
    {"BelowInt32Min", "-2147483649\n1\n", last_turn},
    {"MillionDigitNumber", "1" + std::string(1'000'000, '0') + "\n0\n",
     refused_turn(too_many, "")},
    {"MegabyteLineOfText", std::string(1'000'000, 'x') + "\n1\n0\n",
     refused_turn(no_number, one) + last_turn},
};

class Transcript : public testing::TestWithParam<transcript_case> {};

TEST_P(Transcript, IsExact) {
  const transcript_case& c = GetParam();
  const outcome result = run_hanoi(c.input);
  EXPECT_EQ(result.out, c.output);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(exited_with(result, 0));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Transcript,
                         testing::ValuesIn(transcript_cases),
                         hanoi_test::row_name{});

// Each answer is taken as soon as its line arrives on a pipe that stays
// open: the program never waits for more input than one line.
TEST(Dialogue, AnswersEachLineAsItArrives) {
  child hanoi;
  const std::size_t seen = hanoi.read_until(prompt);
  EXPECT_EQ(hanoi.out(), banner + prompt);
  hanoi.send("1\n");
  hanoi.read_until(prompt, seen);
  EXPECT_EQ(hanoi.out(), turn(one) + banner + prompt);
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_EQ(result.out, turn(one) + last_turn);
  EXPECT_TRUE(exited_with(result, 0));
}

// A refused answer gets its hint and the question again at once, before
// the rest of its line has arrived.
TEST(Dialogue, RefusesAnAnswerBeforeItsLineEnds) {
  child hanoi;
  const std::size_t seen = hanoi.read_until(prompt);
  hanoi.send("abc");
  hanoi.read_until(no_number + prompt, seen);
  hanoi.send(" rest of the line\n1\n0\n");
  const outcome result = hanoi.finish();
  EXPECT_EQ(result.out, refused_turn(no_number, one) + last_turn);
  EXPECT_TRUE(exited_with(result, 0));
}

// On a terminal the prompt shows before anything is typed, and the
// answer's moves follow the Enter.
TEST(Dialogue, PromptIsOnTheTerminalBeforeAnyInput) {
  child hanoi({.output = output_to::terminal});
  const std::size_t seen = hanoi.read_until(prompt);
  EXPECT_EQ(hanoi.out().substr(seen), "");
  hanoi.send("2\n");
  // The terminal echoes the answer and ends its lines with CR LF.
  hanoi.read_until("A to B\r\nA to C\r\nB to C\r\n", seen);
  hanoi.read_until(prompt, seen);
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(exited_with(result, 0));
}

// On a terminal one Ctrl-D at the question ends the input: the program
// remembers the end and does not read again to be sure.
TEST(Dialogue, EndsAtOneCtrlDOnTheTerminal) {
  child hanoi({.output = output_to::terminal, .time_limit = 10s});
  const std::size_t seen = hanoi.read_until(prompt);
  hanoi.send("\x04");
  const outcome result = hanoi.finish();
  EXPECT_EQ(result.out.substr(seen),
            "\r\nThe followins is the sequence of moves to move disks one by "
            "one\r\nfollowing the rules until all disks are moved to C\r\n"
            "\r\n");
  EXPECT_TRUE(exited_with(result, 0));
}

// Counts far beyond any stack start at once with the right moves: the
// first 2^16 - 1 carry 16 disks off A (to C when count - 16 is even, to B
// otherwise), then disk 17 makes its first move. The program never ends on
// its own for these, so the test stops reading, as `hanoi | head` would.
TEST(LargeCount, StartsAtOnceWithTheRightMoves) {
  constexpr int disks = 16;
  constexpr std::size_t line_size = 7;
  for (const int count : {31, 40, 63, 64, 65, 1'000'000, 2147483647}) {
    SCOPED_TRACE(count);
    std::string expected;
    const bool even = (count - disks) % 2 == 0;
    hanoi_test::recursive_moves('A', even ? 'C' : 'B', even ? 'B' : 'C', disks,
                                expected);
    expected += even ? "A to B\n" : "A to C\n";

    child hanoi;
    hanoi.send(std::to_string(count) + "\n");
    const std::size_t moves_begin = hanoi.read_until(header);
    hanoi.read_at_least(moves_begin + (std::size_t{1} << disks) * line_size);
    EXPECT_TRUE(same_text(
        std::string_view(hanoi.out()).substr(moves_begin, expected.size()),
        expected));
    hanoi.close_output();
    const outcome result = hanoi.finish();
    EXPECT_TRUE(killed_by(result, SIGPIPE));
    EXPECT_EQ(result.err, "");
  }
}

struct write_failure_case {
  const char* name;
  output_to output;
  const char* message;
};

const write_failure_case write_failure_cases[] = {
    {"DevFull", output_to::dev_full,
     "hanoi: cannot write to standard output: No space left on device\n"},
    {"ClosedOutput", output_to::closed,
     "hanoi: cannot write to standard output: Bad file descriptor\n"},
};

class WriteFailure : public testing::TestWithParam<write_failure_case> {};

TEST_P(WriteFailure, StopsAtOnceWithAMessage) {
  const write_failure_case& c = GetParam();
  const hanoi_test::child_options options{.output = c.output};
  if (const std::string missing = hanoi_test::missing_for(options);
      !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const outcome result = run_hanoi("30\n", options);
  EXPECT_EQ(result.err, c.message);
  EXPECT_TRUE(exited_with(result, 1));
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteFailure,
                         testing::ValuesIn(write_failure_cases),
                         hanoi_test::row_name{});

// With SIGPIPE ignored, a reader that goes away in the middle of the moves
// is a failed write like any other.
TEST(WriteFailure, ReaderGoneWithSigpipeIgnored) {
  child hanoi({.ignore_sigpipe = true});
  hanoi.send("30\n");
  hanoi.read_until(header + "A to B\n");
  hanoi.close_output();
  const outcome result = hanoi.finish();
  EXPECT_EQ(result.err,
            "hanoi: cannot write to standard output: Broken pipe\n");
  EXPECT_TRUE(exited_with(result, 1));
}

// Far more than waiting costs (a few milliseconds), far less than a second
// of spinning: a program that polls instead of waiting fails, and a loaded
// machine cannot make one that waits fail.
constexpr auto most_processor_time_while_waiting = 300ms;

// A non-blocking standard input that has nothing yet is waited on, not
// taken for the end: an answer that arrives late, and in two pieces, is
// read whole and answered at once, while the input stays open. The wait
// uses no processor time.
TEST(NonBlocking, InputIsWaitedFor) {
  child hanoi({.nonblocking_input = true, .time_limit = 10s});
  const std::size_t seen = hanoi.read_until(prompt);
  std::this_thread::sleep_for(1s);
  hanoi.send("1");
  std::this_thread::sleep_for(200ms);
  hanoi.send("2\n");
  hanoi.read_until(header + moves_of(12) + banner + prompt, seen);
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(same_text(result.out, turn(moves_of(12)) + last_turn));
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(exited_with(result, 0));
  EXPECT_LT(result.processor_time, most_processor_time_while_waiting);
}

// A non-blocking standard output whose reader pauses is waited on too:
// every byte arrives, none twice, and the wait uses no processor time.
TEST(NonBlocking, OutputIsWaitedFor) {
  child hanoi({.nonblocking_output = true, .time_limit = 10s});
  hanoi.send("16\n0\n");
  // Far more than a pipe holds: the program meets a full pipe and waits.
  std::this_thread::sleep_for(1s);
  const outcome result = hanoi.finish();
  EXPECT_TRUE(same_text(result.out, turn(moves_of(16)) + last_turn));
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(exited_with(result, 0));
  EXPECT_LT(result.processor_time, most_processor_time_while_waiting);
}

// Standard input whose other side is a stream socket that the test fills
// and then drains slowly: the output is readable all along, and only its
// room to write may end the wait, or the program spins.
TEST(NonBlocking, OutputThatIsAlsoReadableIsWaitedFor) {
  child hanoi({.output = output_to::stream_socket,
               .nonblocking_output = true,
               .unread_on_output = std::string(4096, 'x'),
               .time_limit = 10s});
  hanoi.send("16\n0\n");
  std::this_thread::sleep_for(1s);
  const outcome result = hanoi.finish();
  EXPECT_TRUE(same_text(result.out, turn(moves_of(16)) + last_turn));
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(exited_with(result, 0));
  EXPECT_LT(result.processor_time, most_processor_time_while_waiting);
}

// Whether `record` is one whole line, or a question, which has no line end.
bool is_one_line(const std::string& record) {
  const bool move_question = record.starts_with("Move ") &&
                             record.ends_with(": ") &&
                             record.find('\n') == std::string::npos;
  return record == prompt || move_question ||
         (record.ends_with('\n') && record.find('\n') == record.size() - 1);
}

// Whether `record` is one whole picture of `disks` disks: the pegs' tops,
// a row for each disk, the base, the pegs' names and an empty line.
bool is_one_picture(const std::string& record, int disks) {
  const auto lines = std::count(record.begin(), record.end(), '\n');
  return lines == disks + 4 && record.ends_with("C\n\n") &&
         record.find("=\n") != std::string::npos;
}

struct record_case {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  int drawn;  // the disks in each picture; 0 where nothing is drawn
};

const record_case record_cases[] = {
    {"Dialogue", {}, "abc\n3\n99999999999\n0\n", 0},
    {"Drawn", {"--draw"}, "2\n0\n", 2},
    // Every answer to a move line is one record too: a refusal, a hint, the
    // question again, a picture, the end.
    {"Played", {"--play"}, "2\nAA\nx\n?\nAB\nAC\nBC\n2\nq\n0\n", 2},
};

class OneWrite : public testing::TestWithParam<record_case> {};

// On a packet socket each write(2) is one record: every line is written
// whole, in one write, and so is every picture.
TEST_P(OneWrite, PerLineOrPicture) {
  const record_case& c = GetParam();
  const hanoi_test::child_options options{.output = output_to::packets,
                                          .arguments = c.arguments};
  if (const std::string missing = hanoi_test::missing_for(options);
      !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const outcome whole = run_hanoi(c.input, {.arguments = c.arguments});
  const outcome result = run_hanoi(c.input, options);
  EXPECT_TRUE(exited_with(result, 0));
  EXPECT_EQ(result.out, whole.out);
  int pictures = 0;
  for (const std::string& record : result.out_records) {
    if (c.drawn > 0 && is_one_picture(record, c.drawn)) {
      ++pictures;
    } else {
      EXPECT_TRUE(is_one_line(record)) << '"' << record << '"';
    }
  }
  if (c.drawn > 0) {
    // At the start and after each of three moves; once more at the start
    // of the turn given up.
    EXPECT_EQ(pictures, c.arguments[0] == "--play" ? 5 : 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, OneWrite, testing::ValuesIn(record_cases),
                         hanoi_test::row_name{});

struct message_case {
  const char* name;
  hanoi_test::child_options options;
  std::string input;
  std::string message;
};

const std::string long_argument(1000, 'x');

const message_case message_cases[] = {
    {"UsageError",
     {.arguments = {"-h"}},
     "",
     "hanoi: unexpected argument '-h'\nTry 'hanoi --help' for more "
     "information.\n"},
    // Longer than the message buffer: it goes out in records of 1024 bytes.
    {"LongUsageError",
     {.arguments = {long_argument}},
     "",
     "hanoi: unexpected argument '" + long_argument + "'\n" +
         "Try 'hanoi --help' for more information.\n"},
    {"WriteFailure",
     {.output = output_to::dev_full},
     "30\n",
     "hanoi: cannot write to standard output: No space left on device\n"},
    {"WriteFailureInPlay",
     {.output = output_to::dev_full, .arguments = {"--play"}},
     "1\nAC\n",
     "hanoi: cannot write to standard output: No space left on device\n"},
    {"ReadFailure",
     {.input = input_from::closed, .output = output_to::packets},
     "",
     "hanoi: cannot read standard input: Bad file descriptor\n"},
};

class OneMessage : public testing::TestWithParam<message_case> {};

// An error message is one write, up to the message buffer's 1024 bytes.
TEST_P(OneMessage, IsWrittenWhole) {
  const message_case& c = GetParam();
  hanoi_test::child_options options = c.options;
  options.errors_as_packets = true;
  if (const std::string missing = hanoi_test::missing_for(options);
      !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const outcome result = run_hanoi(c.input, options);
  EXPECT_EQ(result.err, c.message);
  ASSERT_FALSE(result.err_records.empty());
  const std::size_t buffer_size = 1024;
  EXPECT_EQ(result.err_records.size(),
            (c.message.size() + buffer_size - 1) / buffer_size);
  for (std::size_t i = 0; i + 1 < result.err_records.size(); ++i) {
    EXPECT_EQ(result.err_records[i].size(), buffer_size) << "record " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Errors, OneMessage, testing::ValuesIn(message_cases),
                         hanoi_test::row_name{});

struct read_failure_case {
  const char* name;
  input_from input;
  std::string terminal_text;  // what a hung-up terminal sent before it went
  std::string message;
};

const read_failure_case read_failure_cases[] = {
    {"ClosedInput", input_from::closed, "",
     "hanoi: cannot read standard input: Bad file descriptor\n"},
    {"WriteOnlyInput", input_from::write_only, "",
     "hanoi: cannot read standard input: Bad file descriptor\n"},
    {"Directory", input_from::directory, "",
     "hanoi: cannot read standard input: Is a directory\n"},
    {"HungUpTerminal", input_from::hung_up_terminal, "",
     "hanoi: cannot read standard input: Input/output error\n"},
    // Digits cut short by the failure are no answer.
    {"HungUpTerminalAfterDigits", input_from::hung_up_terminal, "12",
     "hanoi: cannot read standard input: Input/output error\n"},
};

class ReadFailure : public testing::TestWithParam<read_failure_case> {};

// A failed read is no answer: the program says why and stops, with nothing
// written after the question it could not read the answer to.
TEST_P(ReadFailure, StopsAtOnceWithAMessage) {
  const read_failure_case& c = GetParam();
  const outcome result =
      run_hanoi("", {.input = c.input, .terminal_text = c.terminal_text});
  if (c.input == input_from::hung_up_terminal &&
      !hanoi_test::hung_up_terminal_fails()) {
    // macOS and the BSDs report the end of the input there instead: what
    // was sent is the last answer.
    const std::string sent =
        c.terminal_text.empty() ? "" : moves_of(std::stoi(c.terminal_text));
    EXPECT_TRUE(
        same_text(result.out, (sent.empty() ? "" : turn(sent)) + last_turn));
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(exited_with(result, 0));
    return;
  }
  EXPECT_EQ(result.out, banner + prompt);
  EXPECT_EQ(result.err, c.message);
  EXPECT_TRUE(exited_with(result, 1));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadFailure,
                         testing::ValuesIn(read_failure_cases),
                         hanoi_test::row_name{});

#if defined(__linux__)
// Linux reports a terminal that has gone away as a failure; the rows above
// must not pass there by taking it for the end of the input.
TEST(ReadFailure, HungUpTerminalIsAFailureOnLinux) {
  EXPECT_TRUE(hanoi_test::hung_up_terminal_fails());
}
#endif

struct seekable_case {
  const char* name;
  std::string content;
  off_t start;  // where the input stands when the program gets it
  off_t end;    // where it must stand when the program has ended
};

const seekable_case seekable_cases[] = {
    {"PlainAnswer", "1\n0\nREST\n", 0, 3},
    {"AfterARefusedLine", "abc\n0\nREST\n", 0, 5},
    {"TwoAnswersOnOneLine", "1 0 REST\n", 0, 3},
    {"HandedOverPastItsStart", "SKIP\n1\n0\nREST\n", 5, 8},
    {"EndOfInput", "1\n", 0, 2},
    {"OneByteUnread", "1\n0\n", 0, 3},
    // Past the reader's first read of 4 KiB: the offset is counted from
    // where the input stands, not from its end.
    {"LongerThanOneRead", "1\n0\n" + std::string(5000, 'x'), 0, 3},
};

class SeekableInput : public testing::TestWithParam<seekable_case> {};

// What the dialogue did not take is left for the next reader of the file.
TEST_P(SeekableInput, IsLeftJustAfterTheLastAnswer) {
  const seekable_case& c = GetParam();
  const int file = hanoi_test::memory_file(c.content);
  ASSERT_EQ(::lseek(file, c.start, SEEK_SET), c.start);
  const outcome result =
      run_hanoi("", {.input = input_from::file, .input_file = file});
  EXPECT_TRUE(exited_with(result, 0));
  EXPECT_EQ(::lseek(file, 0, SEEK_CUR), c.end);
  ::close(file);
}

INSTANTIATE_TEST_SUITE_P(Inputs, SeekableInput,
                         testing::ValuesIn(seekable_cases),
                         hanoi_test::row_name{});

const std::string usage_error_hint =
    "Try 'hanoi --help' for more information.\n";
const std::string usage_line =
    "Usage: hanoi [--draw] [--play | --explain] [--animate [--speed=N]] [--]\n"
    "       hanoi --help | --version\n";
const std::string version_line = std::string("hanoi ") + project_version + "\n";

std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

std::string unexpected(const std::string& shown) {
  return "hanoi: unexpected argument '" + shown + "'\n" + usage_error_hint;
}

struct arguments_case {
  const char* name;
  std::vector<std::string> arguments;
  int exit_status;
  std::string out;  // a prefix of standard output
  std::string err;
};

const arguments_case arguments_cases[] = {
    {"Help", {"--help"}, 0, usage_line, ""},
    {"Version", {"--version"}, 0, version_line, ""},
    {"HelpThenVersion", {"--help", "--version"}, 0, usage_line, ""},
    {"VersionThenHelp", {"--version", "--help"}, 0, version_line, ""},
    {"VersionTwice", {"--version", "--version"}, 0, version_line, ""},
    {"HelpWinsOverDraw", {"--draw", "--help"}, 0, usage_line, ""},
    {"VersionWinsOverDraw", {"--version", "--draw"}, 0, version_line, ""},
    {"DrawAndMore", {"--draw", "x"}, 2, "", unexpected("x")},
    {"Count", {"5"}, 2, "", unexpected("5")},
    {"UnknownOption", {"-h"}, 2, "", unexpected("-h")},
    {"HelpAndMore", {"--help", "extra"}, 2, "", unexpected("extra")},
    {"VersionAndMore", {"--version", "extra"}, 2, "", unexpected("extra")},
    {"UnknownBeforeHelp", {"-x", "--help"}, 2, "", unexpected("-x")},
    {"EmptyArgument", {""}, 2, "", unexpected("")},
    // Far longer than the line that standard error's message is put
    // together in: it still arrives whole.
    {"LongArgument",
     {std::string(1000, 'x')},
     2,
     "",
     unexpected(std::string(1000, 'x'))},
    // Four times as long once escaped, and one of the escapes straddles
    // the end of the message buffer.
    {"LongArgumentOfControlCharacters",
     {"y" + std::string(1000, '\x01')},
     2,
     "",
     unexpected("y" + repeated("\\001", 1000))},
    // Control characters cannot break the message into more lines.
    {"ControlCharacters",
     {"a\nb\tc\x1b[0m\\d\r\x7f"},
     2,
     "",
     unexpected(R"(a\nb\tc\033[0m\\d\r\177)")},
    {"Utf8", {"d\xc3\xa9j\xc3\xa0"}, 2, "", unexpected("d\xc3\xa9j\xc3\xa0")},
    // Judged once all arguments are read, after --help and --version, and
    // after the speed without --animate.
    {"ExplainWithPlay",
     {"--explain", "--play"},
     2,
     "",
     "hanoi: --explain and --play do not go together\n" + usage_error_hint},
    {"ExplainWithTheGame",
     {"--play", "--explain", "--animate"},
     2,
     "",
     "hanoi: --explain and --play do not go together\n" + usage_error_hint},
    {"SpeedBeforeExplainWithPlay",
     {"--explain", "--play", "--speed=3"},
     2,
     "",
     "hanoi: --speed is only for --animate\n" + usage_error_hint},
    {"HelpInSpiteOfExplainWithPlay",
     {"--help", "--explain", "--play"},
     0,
     usage_line,
     ""},
    {"HelpWithAnimateAndPlay",
     {"--help", "--animate", "--play"},
     0,
     usage_line,
     ""},
};

class Arguments : public testing::TestWithParam<arguments_case> {};

// An argument is answered without a dialogue and without reading standard
// input: a script that pipes answers in loses none of them.
TEST_P(Arguments, AreAnsweredWithoutTouchingStandardInput) {
  const arguments_case& c = GetParam();
  const int answers = hanoi_test::memory_file("2\n0\n");
  const outcome result = run_hanoi("", {.input = input_from::file,
                                        .input_file = answers,
                                        .arguments = c.arguments});
  EXPECT_TRUE(exited_with(result, c.exit_status));
  EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
  if (c.out.empty()) {
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(result.out.find(prompt), std::string::npos);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(::lseek(answers, 0, SEEK_CUR), 0);
  ::close(answers);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Arguments,
                         testing::ValuesIn(arguments_cases),
                         hanoi_test::row_name{});

// The usage text says what the program does and how it ends, and fits
// in 80 columns.
TEST(Arguments, HelpNamesTheOptionsAndTheExitStatuses) {
  const outcome result = run_hanoi("", {.arguments = {"--help"}});
  for (const char* part :
       {"--help", "--version", "--draw", "--play", "--explain", "--  ",
        "standard input", "Exit status: 0", "1 when", "2 for"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part;
  }
  constexpr std::size_t columns = 80;
  for (std::size_t at = 0; at < result.out.size();) {
    const std::size_t end = result.out.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, columns) << result.out.substr(at, end - at);
    at = end + 1;
  }
}

// Reads `shown` back as C reads these escapes in a string literal: a
// backslash and a letter, a backslash and one to three octal digits, a
// backslash, x and every hex digit after it (or, as printf's %b reads
// them, at most `most_hex_digits`).
std::string read_back(std::string_view shown,
                      std::size_t most_hex_digits = std::string_view::npos) {
  constexpr std::string_view letters = "abtnvfr\\'\"";
  constexpr std::string_view named = "\a\b\t\n\v\f\r\\'\"";
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\' || i + 1 == shown.size()) {
      bytes += shown[i];
      continue;
    }
    const char next = shown[++i];
    if (const std::size_t at = letters.find(next);
        at != std::string_view::npos) {
      bytes += named[at];
    } else if (next >= '0' && next <= '7') {
      unsigned value = 0;
      std::size_t digits = 0;
      for (;
           digits < 3 && i < shown.size() && shown[i] >= '0' && shown[i] <= '7';
           ++digits, ++i) {
        value = value * 8 + static_cast<unsigned>(shown[i] - '0');
      }
      --i;
      bytes += static_cast<char>(value);
    } else if (next == 'x') {
      unsigned value = 0;
      for (std::size_t digits = 0;
           digits < most_hex_digits && i + 1 < shown.size() &&
           std::isxdigit(static_cast<unsigned char>(shown[i + 1])) != 0;
           ++digits, ++i) {
        const char digit = shown[i + 1];
        value = value * 16 + static_cast<unsigned>(digit <= '9' ? digit - '0'
                                                   : digit <= 'F'
                                                       ? digit - 'A' + 10
                                                       : digit - 'a' + 10);
      }
      bytes += static_cast<char>(value);
    } else {
      bytes += '\\';
      bytes += next;
    }
  }
  return bytes;
}

std::string text_of_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << path;
  return {std::istreambuf_iterator<char>(file),
          std::istreambuf_iterator<char>()};
}

// The rows of data/arguments.txt: those answered without a dialogue, and
// those taken, after which the dialogue plays the answers 2 and 0. Their
// names live as long as the tables.
struct argument_rows {
  std::vector<arguments_case> answered;
  std::vector<arguments_case> taken;
};

argument_rows rows_of_arguments_table() {
  static std::deque<std::string> names;
  const std::string data = std::string(source_dir) + "/tests/data/";
  std::ifstream table(data + "arguments.txt");
  EXPECT_TRUE(table.is_open());
  argument_rows rows;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    // Every field, the empty ones included, ends at a tab.
    std::vector<std::string> fields;
    line += '\t';
    for (std::size_t at = 0, tab = 0;
         (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
      fields.push_back(read_back(line.substr(at, tab - at), 2));
    }
    EXPECT_GE(fields.size(), 5U) << line;
    names.push_back(fields[0]);
    arguments_case row{names.back().c_str(),
                       {fields.begin() + 4, fields.end()},
                       std::stoi(fields[1]),
                       "",
                       ""};
    const std::string& out = fields[2];
    const std::string& err = fields[3];
    if (err != "-") {
      row.err = err + "\n" + (row.exit_status == 2 ? usage_error_hint : "");
    }
    if (out == "game" || out == "drawn") {
      row.out =
          text_of_file(data + (out == "game" ? "two_then_zero.txt"
                                             : "drawn_two_then_zero.txt"));
      rows.taken.push_back(row);
      continue;
    }
    EXPECT_TRUE(out == "-" || out == "help" || out == "version") << line;
    row.out = out == "help" ? usage_line : out == "version" ? version_line : "";
    rows.answered.push_back(row);
  }
  EXPECT_FALSE(rows.answered.empty());
  EXPECT_FALSE(rows.taken.empty());
  return rows;
}

// Read once, when the first of the two tables is made.
const argument_rows& arguments_table() {
  static const argument_rows rows = rows_of_arguments_table();
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, Arguments,
                         testing::ValuesIn(arguments_table().answered),
                         hanoi_test::row_name{});

class TakenArguments : public testing::TestWithParam<arguments_case> {};

// Taken, the arguments start the dialogue, which plays the answers whole.
TEST_P(TakenArguments, StartTheDialogue) {
  const arguments_case& c = GetParam();
  const outcome result = run_hanoi("2\n0\n", {.arguments = c.arguments});
  EXPECT_TRUE(exited_with(result, c.exit_status));
  EXPECT_TRUE(same_text(result.out, c.out));
  EXPECT_EQ(result.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Table, TakenArguments,
                         testing::ValuesIn(arguments_table().taken),
                         hanoi_test::row_name{});

// How hanoi shows `argument` in its usage error; "(no usage error)" when
// it gives none.
std::string shown_by_hanoi(const std::string& argument) {
  const outcome result = run_hanoi("", {.arguments = {argument}});
  const std::string before = "hanoi: unexpected argument '";
  const std::string after = "'\n" + usage_error_hint;
  const std::string& err = result.err;
  if (!exited_with(result, 2) || !err.starts_with(before) ||
      !err.ends_with(after)) {
    return "(no usage error)";
  }
  return err.substr(before.size(), err.size() - before.size() - after.size());
}

bool is_printable_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= ' ' && c <= '~'; });
}

struct echo_case {
  const char* name;
  std::string argument;
  std::string shown;
};

// The rows whose arguments are no UTF-8, or too long to write out; the
// rest, valid UTF-8, are in data/echoed_utf8.txt, which the Windows tests
// read too.
const echo_case echo_cases[] = {
    // A terminal takes a C1 control for a command.
    {"C1Byte",
     "\x9b"
     "31m",
     R"(\23331m)"},
    // What is no UTF-8 is escaped byte by byte, and decoding starts again
    // at the next byte.
    {"OverlongSlash", "\xc0\xaf", R"(\300\257)"},
    {"OverlongThreeBytes", "\xe0\x80\xaf", R"(\340\200\257)"},
    {"OverlongFourBytes", "\xf0\x8f\xbf\xbf", R"(\360\217\277\277)"},
    {"Surrogate", "\xed\xa0\x80", R"(\355\240\200)"},
    {"AboveTheLastCodePoint", "\xf4\x90\x80\x80", R"(\364\220\200\200)"},
    {"CutShort",
     "\xe2\x82"
     "x",
     R"(\342\202x)"},
    {"LeadThenCharacter", "\xe2\xc3\xa9", "\\342\xc3\xa9"},
    {"LoneContinuation",
     "\x80"
     "a",
     R"(\200a)"},
    {"NeverUtf8", "\xfe\xff", R"(\376\377)"},
    // 8000 bytes once escaped: the message buffer of 1024 bytes is crossed
    // inside escapes again and again.
    {"LongArgumentOfEscapes", repeated("\x9b\x01", 1000),
     repeated(R"(\233\001)", 1000)},
};

// The rows of data/echoed_utf8.txt, whose fields are written in printf's
// %b escapes (\\, \xHH with two digits, the named controls). Their names
// live as long as the table.
std::vector<echo_case> utf8_echo_cases() {
  static std::deque<std::string> names;
  std::ifstream table(std::string(source_dir) + "/tests/data/echoed_utf8.txt");
  EXPECT_TRUE(table.is_open());
  std::vector<echo_case> cases;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::size_t first = line.find('\t');
    const std::size_t second = line.find('\t', first + 1);
    EXPECT_NE(second, std::string::npos) << line;
    names.push_back(line.substr(0, first));
    cases.push_back(
        {names.back().c_str(),
         read_back(std::string_view(line).substr(first + 1, second - first - 1),
                   2),
         read_back(std::string_view(line).substr(second + 1), 2)});
  }
  EXPECT_FALSE(cases.empty());
  return cases;
}

class EchoedArguments : public testing::TestWithParam<echo_case> {};

TEST_P(EchoedArguments, ReadBackAsGiven) {
  const echo_case& c = GetParam();
  const std::string shown = shown_by_hanoi(c.argument);
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(read_back(shown), c.argument);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, EchoedArguments,
                         testing::ValuesIn(echo_cases), hanoi_test::row_name{});
INSTANTIATE_TEST_SUITE_P(Utf8, EchoedArguments,
                         testing::ValuesIn(utf8_echo_cases()),
                         hanoi_test::row_name{});

// A byte alone: ASCII as it is or escaped, any other byte escaped, since
// alone it is no UTF-8; never a raw control.
TEST(EchoedArguments, EveryByteAloneReadsBackAndIsPrintable) {
  for (int byte = 1; byte <= 255; ++byte) {
    const std::string argument(1, static_cast<char>(byte));
    const std::string shown = shown_by_hanoi(argument);
    EXPECT_EQ(read_back(shown), argument) << "byte " << byte;
    EXPECT_TRUE(is_printable_ascii(shown)) << "byte " << byte << ": " << shown;
  }
}

// A regular file opened for reading and for writing, as the shell opens it
// for `hanoi < f >> f` and the like.
class same_file {
 public:
  explicit same_file(std::string_view content) {
    std::string pattern = testing::TempDir() + "hanoi-same-file-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    EXPECT_GE(fd, 0);
    path_ = pattern;
    EXPECT_EQ(::write(fd, content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    ::close(fd);
  }
  ~same_file() { ::unlink(path_.c_str()); }
  same_file(const same_file&) = delete;
  same_file& operator=(const same_file&) = delete;

  [[nodiscard]] int open(int flags) const {
    return ::open(path_.c_str(), flags | O_CLOEXEC);
  }
  [[nodiscard]] std::string content() const {
    const int fd = open(O_RDONLY);
    std::string bytes = hanoi_test::read_all(fd);
    ::close(fd);
    return bytes;
  }

 private:
  std::string path_;
};

struct same_file_case {
  const char* name;
  int input_flags;   // -1: one descriptor, read and written
  int output_flags;  // for the output, or for that one descriptor
  std::string left;  // what the file holds afterwards
};

const same_file_case same_file_cases[] = {
    {"ReadThenAppended", O_RDONLY, O_WRONLY | O_APPEND, "2\n0\n"},
    {"ReadThenEmptied", O_RDONLY, O_WRONLY | O_TRUNC, ""},
    {"ReadThenWritten", O_RDONLY, O_WRONLY, "2\n0\n"},
    {"OneDescriptorForBoth", -1, O_RDWR, "2\n0\n"},
};

class InputIsOutput : public testing::TestWithParam<same_file_case> {};

// The program would read its own banner back as answers and never end.
TEST_P(InputIsOutput, IsRefusedBeforeAnythingIsWritten) {
  const same_file_case& c = GetParam();
  const same_file file("2\n0\n");
  const int out = file.open(c.output_flags);
  const int in = c.input_flags < 0 ? out : file.open(c.input_flags);
  const outcome result = run_hanoi("", {.input = input_from::file,
                                        .input_file = in,
                                        .output = output_to::file,
                                        .output_file = out,
                                        .time_limit = 10s});
  EXPECT_TRUE(exited_with(result, 1));
  EXPECT_EQ(result.err, "hanoi: standard input is standard output\n");
  EXPECT_EQ(file.content(), c.left);
  ::close(out);
  if (in != out) {
    ::close(in);
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, InputIsOutput,
                         testing::ValuesIn(same_file_cases),
                         hanoi_test::row_name{});

// The arguments are answered first, as always.
TEST(InputIsOutput, HelpIsStillAnswered) {
  const same_file file("");
  const int both = file.open(O_RDWR);
  const outcome result = run_hanoi("", {.input = input_from::file,
                                        .input_file = both,
                                        .output = output_to::file,
                                        .output_file = both,
                                        .arguments = {"--help"},
                                        .time_limit = 10s});
  EXPECT_TRUE(exited_with(result, 0));
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(file.content().starts_with(usage_line));
  ::close(both);
}

// One pipe on both sides: the program would read its own banner back as
// answers and go round for ever. A FIFO opened on both, and, on Linux,
// where they share one inode, the two ends of one pipe.
TEST(InputIsOutput, OnePipeOnBothSidesIsRefused) {
  std::string folder = testing::TempDir() + "hanoi-fifo-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int both = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(both, 0);
  std::vector<std::pair<int, int>> arrangements = {{both, both}};
#if defined(__linux__)
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
  arrangements.emplace_back(ends[0], ends[1]);
#endif
  for (const auto& [in, out] : arrangements) {
    const outcome result = run_hanoi("", {.input = input_from::file,
                                          .input_file = in,
                                          .output = output_to::file,
                                          .output_file = out,
                                          .time_limit = 10s});
    EXPECT_TRUE(exited_with(result, 1)) << in << " " << out;
    EXPECT_EQ(result.err, "hanoi: standard input is standard output\n");
  }
  ::close(both);
#if defined(__linux__)
  ::close(ends[0]);
  ::close(ends[1]);
#endif
  ::unlink(fifo.c_str());
  ::rmdir(folder.c_str());
}

// Two files, or a device on both sides, are no reason to refuse.
TEST(InputIsOutput, TwoFilesOrTheNullDeviceAreNotRefused) {
  const same_file answers("2\n0\n");
  const same_file transcript("");
  const int in = answers.open(O_RDONLY);
  const int out = transcript.open(O_WRONLY);
  const outcome result = run_hanoi("", {.input = input_from::file,
                                        .input_file = in,
                                        .output = output_to::file,
                                        .output_file = out,
                                        .time_limit = 10s});
  EXPECT_TRUE(exited_with(result, 0));
  EXPECT_EQ(transcript.content(), turn(two) + last_turn);
  ::close(in);
  ::close(out);

  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const outcome on_null = run_hanoi("", {.input = input_from::file,
                                         .input_file = null,
                                         .output = output_to::file,
                                         .output_file = null,
                                         .time_limit = 10s});
  EXPECT_TRUE(exited_with(on_null, 0));
  EXPECT_EQ(on_null.err, "");
  ::close(null);

  // One socket on both sides: what is written goes to its other end, and
  // what is read comes from there.
  // Closed on exec by fcntl: not every system has SOCK_CLOEXEC.
  std::array<int, 2> sockets{};
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets.data()), 0);
  for (const int end : sockets) {
    ASSERT_EQ(::fcntl(end, F_SETFD, FD_CLOEXEC), 0);
  }
  ASSERT_EQ(::write(sockets[1], "2\n0\n", 4), 4);
  ASSERT_EQ(::shutdown(sockets[1], SHUT_WR), 0);
  const outcome on_socket = run_hanoi("", {.input = input_from::file,
                                           .input_file = sockets[0],
                                           .output = output_to::file,
                                           .output_file = sockets[0],
                                           .time_limit = 10s});
  EXPECT_TRUE(exited_with(on_socket, 0));
  EXPECT_EQ(on_socket.err, "");
  ::close(sockets[0]);
  EXPECT_EQ(hanoi_test::read_all(sockets[1]), turn(two) + last_turn);
  ::close(sockets[1]);
}

}  // namespace
