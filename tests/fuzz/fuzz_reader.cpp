// hanoi_fuzz: feeds any bytes to the answer reader as standard input
// would, reading count after count as the dialogue does, and after an odd
// count two whole lines, as --play reads the move lines after its count,
// and checks what must hold for every input:
//   - each read takes input only forward, and every round of the dialogue
//     takes at least one byte, so reading ends once the input runs out;
//   - each read returns what a second, simple reading of the same bytes
//     says: the same status, the same count, the same bytes taken;
//   - so a number outside the 32-bit range is never returned as a count;
//   - each line read hands over the bytes of the line, in runs none of
//     which is empty or holds a line end, and takes its line end, as a
//     plain search for it says (a CR ends a line at once, and an LF right
//     after it belongs to it).
// A broken property prints what broke and aborts, which the fuzzer reports
// with the input that did it.

#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "capture.h"
#include "reader.h"

namespace {

using hanoi::read_status;

void check(bool holds, const char* property) {
  if (!holds) {
    (void)std::fprintf(stderr, "hanoi_fuzz: %s\n", property);
    std::abort();
  }
}

struct expected_read {
  read_status status;
  std::int32_t count;
  std::size_t end;  // where the read stops
};

bool is_space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool is_digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The yardstick: the same reading done the plain way, on the whole input at
// once, with the digits compared as text before any arithmetic.
expected_read read_plainly(std::string_view input, std::size_t at) {
  while (at < input.size() && is_space(input[at])) {
    ++at;
  }
  if (at == input.size()) {
    return {read_status::end_of_input, 0, at};
  }
  const bool negative = input[at] == '-';
  if (input[at] == '+' || input[at] == '-') {
    ++at;
  }
  if (at == input.size() || !is_digit(input[at])) {
    return {read_status::not_a_number, 0, at};
  }
  const std::size_t first_digit = at;
  while (at < input.size() && is_digit(input[at])) {
    ++at;
  }
  std::string_view digits = input.substr(first_digit, at - first_digit);
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  constexpr std::size_t widest = 10;  // 2147483648 has ten digits
  const read_status out_of_range =
      negative ? read_status::too_small : read_status::too_large;
  if (digits.size() > widest) {
    return {out_of_range, 0, at};
  }
  std::int64_t value = 0;  // stays 0 for an empty run of digits
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (negative) {
    value = -value;
  }
  if (value > std::numeric_limits<std::int32_t>::max() ||
      value < std::numeric_limits<std::int32_t>::min()) {
    return {out_of_range, 0, at};
  }
  return {read_status::ok, static_cast<std::int32_t>(value), at};
}

// Where discarding the rest of the line from `at` must stop.
// A line ends at LF, at CR LF, or at a CR alone.
std::size_t line_end(std::string_view input, std::size_t at) {
  const std::size_t end = input.find_first_of("\r\n", at);
  if (end == std::string_view::npos) {
    return input.size();
  }
  if (input.substr(end, 2) == "\r\n") {
    return end + 2;
  }
  return end + 1;
}

struct expected_line {
  read_status status;
  std::string_view bytes;
  std::size_t end;  // where the read stops
  bool ends_in_cr;
};

// The yardstick for a line read from `at`, the last one having ended in a
// CR where `after_cr`.
expected_line line_plainly(std::string_view input, std::size_t at,
                           bool after_cr) {
  if (after_cr && at < input.size() && input[at] == '\n') {
    ++at;
  }
  if (at == input.size()) {
    return {read_status::end_of_input, {}, at, false};
  }
  const std::size_t end = input.find_first_of("\r\n", at);
  if (end == std::string_view::npos) {
    return {read_status::ok, input.substr(at), input.size(), false};
  }
  return {read_status::ok, input.substr(at, end - at), end + 1,
          input[end] == '\r'};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int fd = hanoi_test::memory_file(input);
  hanoi::answer_reader reader(fd);
  for (;;) {
    const std::uint64_t before = reader.consumed();
    const hanoi::read_result got = reader.read_count();
    const expected_read want = read_plainly(input, before);
    check(got.status == want.status, "status differs from the input");
    check(got.status != read_status::ok || got.count == want.count,
          "count differs from the digits");
    check(reader.consumed() == want.end, "read took the wrong bytes");
    if (got.status == read_status::end_of_input) {
      break;
    }
    if (got.status == read_status::not_a_number ||
        got.status == read_status::too_large) {
      const std::uint64_t from = reader.consumed();
      reader.discard_line();
      check(reader.consumed() == line_end(input, from),
            "discarding took the wrong bytes");
    }
    if (got.status == read_status::ok && got.count % 2 != 0) {
      bool after_cr = false;
      for (int line = 0; line < 2; ++line) {
        const std::uint64_t from = reader.consumed();
        std::string bytes;
        bool runs_whole = true;
        const read_status status =
            reader.read_line([&bytes, &runs_whole](std::string_view run) {
              runs_whole = runs_whole && !run.empty() &&
                           run.find_first_of("\r\n") == std::string_view::npos;
              bytes += run;
            });
        check(runs_whole, "a run was empty or held a line end");
        const expected_line want_line = line_plainly(input, from, after_cr);
        check(status == want_line.status, "line status differs");
        check(bytes == want_line.bytes, "line bytes differ");
        check(reader.consumed() == want_line.end, "line took the wrong bytes");
        after_cr = want_line.ends_in_cr;
      }
    }
    check(reader.consumed() > before, "a round took nothing: no end in sight");
  }
  hanoi_test::close_file(fd);
  return 0;
}
