// The key reader: bytes to keys in reads cut anywhere, sequences read
// whole, and clicks to the pegs whose fields they are in.

#include "keys.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table.h"
#include "tower.h"

namespace {

using namespace std::string_view_literals;

// A key as the tables write it: a byte typed as itself, a click as
// "click A" (never one byte, so no typed key is taken for one).
std::string token(hanoi::key k) {
  if (k.is_click()) {
    return std::string("click ") + hanoi::label_of(k.clicked());
  }
  return {k.byte()};
}

using tokens = std::vector<std::string>;

void read_into(hanoi::key_reader& reader, std::string_view bytes,
               tokens& keys) {
  reader.read(bytes, [&keys](hanoi::key k) { keys.push_back(token(k)); });
}

tokens keys_of(int count, std::string_view bytes) {
  hanoi::key_reader reader(count);
  tokens keys;
  read_into(reader, bytes, keys);
  return keys;
}

// Bytes as a failure shows them: a control or high byte in hex.
std::string shown(std::string_view bytes) {
  static constexpr std::string_view hex = "0123456789abcdef";
  std::string text;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x20 && code < 0x7f && byte != '\\') {
      text += byte;
    } else {
      text += "\\x";
      text += hex[code >> 4U];
      text += hex[code & 0xfU];
    }
  }
  return text;
}

// The reads `bytes` is cut into by `cuts`: bit i set cuts after byte i.
std::vector<std::string_view> reads_of(std::string_view bytes,
                                       std::uint32_t cuts) {
  std::vector<std::string_view> reads;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i + 1 == bytes.size() || ((cuts >> i) & 1U) != 0) {
      reads.push_back(bytes.substr(begin, i + 1 - begin));
      begin = i + 1;
    }
  }
  return reads;
}

// Every way of cutting `bytes` into reads, where it is at most 16 bytes;
// for a longer one, the whole, each cut at one point, and one read a byte.
std::vector<std::uint32_t> all_cuts(std::string_view bytes) {
  constexpr std::size_t every_way_up_to = 16;
  const std::size_t points = bytes.empty() ? 0 : bytes.size() - 1;
  std::vector<std::uint32_t> cuts;
  if (bytes.size() <= every_way_up_to) {
    for (std::uint32_t c = 0; c < (1U << points); ++c) {
      cuts.push_back(c);
    }
    return cuts;
  }
  cuts.push_back(0);
  for (std::size_t i = 0; i < points; ++i) {
    cuts.push_back(1U << i);
  }
  cuts.push_back((1U << points) - 1);
  return cuts;
}

// Reads `bytes` in every way all_cuts gives; a failure names the first
// cut that reads other keys than `expected`.
void expect_keys_however_cut(int count, std::string_view bytes,
                             const tokens& expected) {
  for (const std::uint32_t cuts : all_cuts(bytes)) {
    hanoi::key_reader reader(count);
    tokens keys;
    std::string pieces;
    for (const std::string_view read : reads_of(bytes, cuts)) {
      read_into(reader, read, keys);
      pieces += '[';
      pieces += shown(read);
      pieces += ']';
    }
    if (keys != expected) {
      ADD_FAILURE() << "read as " << pieces << " gives "
                    << testing::PrintToString(keys) << ", not "
                    << testing::PrintToString(expected);
      return;
    }
  }
}

struct keys_case {
  const char* name;
  std::string_view bytes;
  tokens keys;
  int count = 3;
};

const keys_case keys_cases[] = {
    {"Letters", "abcABC", {"a", "b", "c", "A", "B", "C"}},
    {"HintQuitAndSpeed", "?qQ+=-", {"?", "q", "Q", "+", "=", "-"}},
    {"EveryOtherByteAsItself",
     " 1\n\r\t\0\x7f\xff"sv,
     {" ", "1", "\n", "\r", "\t", {'\0'}, "\x7f", "\xff"}},
    {"Arrows", "\x1b[A\x1b[B\x1b[C\x1b[Da", {"a"}},
    {"ArrowsInApplicationMode", "\x1bOA\x1bOB\x1bOC\x1bODq", {"q"}},
    {"ArrowBetweenKeys", "a\x1b[Ab", {"a", "b"}},
    {"ArrowWithModifier", "\x1b[1;5A+", {"+"}},
    {"FunctionKeys", "\x1bOP\x1b[15~\x1b[24~?", {"?"}},
    {"ShiftTabAndFocus", "\x1b[Z\x1b[I\x1b[O-", {"-"}},
    {"PasteBrackets", "\x1b[200~b\x1b[201~", {"b"}},
    {"ParametersThatLookLikeKeys", "\x1b[?=+;-1;2cA", {"A"}},
    {"AltA",
     "\x1b"
     "a",
     {"a"}},
    {"AltQ", "\x1bq", {"q"}},
    {"AltQuestionMark", "\x1b?", {"?"}},
    {"EscEsc",
     "\x1b\x1b"
     "a",
     {"a"}},
    {"EscEscThenArrow", "\x1b\x1b[Ab", {"b"}},
    {"ThreeEscs", "\x1b\x1b\x1bq", {"q"}},
    {"EscInsideASequence", "\x1b[1;\x1b[Ac", {"c"}},
    {"EscLeftWaiting", "a\x1b", {"a"}},
    {"PressOnA", "\x1b[<0;4;3M", {"click A"}},
    {"PressOnB", "\x1b[<0;13;3M", {"click B"}},
    {"PressOnC", "\x1b[<0;22;3M", {"click C"}},
    {"PressOnFlightRow", "\x1b[<0;1;1M", {"click A"}},
    {"PressOnLabels", "\x1b[<0;25;7M", {"click C"}},
    {"PressBelowLabels",
     "\x1b[<0;4;8M"
     "a",
     {"a"}},
    {"PressBetweenFields",
     "\x1b[<0;8;3M"
     "a",
     {"a"}},
    {"PressOnA12", "\x1b[<0;13;16M", {"click A"}, 12},
    {"PressOnC12", "\x1b[<0;79;2M", {"click C"}, 12},
    {"PressBelowLabels12", "\x1b[<0;40;17M", {}, 12},
    {"PressAndRelease",
     "\x1b[<0;4;3M"
     "\x1b[<0;4;3m",
     {"click A"}},
    {"Release", "\x1b[<0;4;3ma", {"a"}},
    {"MiddleButton", "\x1b[<1;4;3Ma", {"a"}},
    {"RightButton", "\x1b[<2;4;3Ma", {"a"}},
    {"ShiftLeft", "\x1b[<4;4;3Ma", {"a"}},
    {"AltLeft", "\x1b[<8;4;3Ma", {"a"}},
    {"ControlLeft", "\x1b[<16;4;3Ma", {"a"}},
    {"DragWithLeft", "\x1b[<32;4;3Ma", {"a"}},
    {"Motion", "\x1b[<35;4;3Ma", {"a"}},
    {"WheelUp", "\x1b[<64;4;3Ma", {"a"}},
    {"WheelDown", "\x1b[<65;4;3Ma", {"a"}},
    {"ReportWithTwoNumbers", "\x1b[<0;4Ma", {"a"}},
    {"ReportWithFourNumbers", "\x1b[<0;4;3;1Ma", {"a"}},
    {"ReportWithANumberMissing", "\x1b[<0;;3Ma", {"a"}},
    {"ReportWithOtherBytes", "\x1b[<0;4:1;3Ma", {"a"}},
    {"ColumnBeyondAnyScreen", "\x1b[<0;99999999999;3Ma", {"a"}},
    {"OldFormPress", "\x1b[M !!", {"click A"}},
    {"OldFormPressThenKey", "\x1b[M ,#q", {"click B", "q"}},
    {"OldFormRelease", "\x1b[M#!!a", {"a"}},
    {"OldFormLetters", "\x1b[Mabca", {"a"}},
    {"OldFormHighBytes",
     "\x1b[M \xff\xff"
     "a",
     {"a"}},
};

class ReadKeys : public testing::TestWithParam<keys_case> {};

TEST_P(ReadKeys, HoweverTheReadsAreCut) {
  const keys_case& c = GetParam();
  expect_keys_however_cut(c.count, c.bytes, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Keys, ReadKeys, testing::ValuesIn(keys_cases),
                         hanoi_test::row_name{});

// Keys read across reads, and with what came before dropped by reset()
// before the last read.
struct reads_case {
  const char* name;
  std::vector<std::string_view> reads;
  bool reset_before_last;
  tokens keys;
};

const reads_case reads_cases[] = {
    {"ArrowCutAfterItsEsc", {"\x1b", "[A"}, false, {}},
    {"ArrowCutAfterItsEscThenKey", {"a\x1b", "[Ab"}, false, {"a", "b"}},
    {"AltACutAfterItsEsc", {"\x1b", "a"}, false, {"a"}},
    {"PressInOneReadAByte",
     {"\x1b", "[", "<", "0", ";", "4", ";", "3", "M"},
     false,
     {"click A"}},
    {"OldFormCutAfterItsM", {"\x1b[M", " ", "!", "!"}, false, {"click A"}},
    {"ResetBetweenKeys", {"a", "b"}, true, {"a", "b"}},
    {"ResetAfterEsc", {"\x1b", "[A"}, true, {"[", "A"}},
    {"ResetInsideASequence", {"\x1b[1;", "5A"}, true, {"5", "A"}},
    {"ResetInsideAReport", {"\x1b[<0;4;", "3M"}, true, {"3", "M"}},
    {"ResetInsideTheOldForm", {"\x1b[M ", "!!"}, true, {"!", "!"}},
};

class ReadAcross : public testing::TestWithParam<reads_case> {};

TEST_P(ReadAcross, Reads) {
  const reads_case& c = GetParam();
  hanoi::key_reader reader(3);
  tokens keys;
  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    if (c.reset_before_last && i + 1 == c.reads.size()) {
      reader.reset();
    }
    read_into(reader, c.reads[i], keys);
  }
  EXPECT_EQ(keys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Keys, ReadAcross, testing::ValuesIn(reads_cases),
                         hanoi_test::row_name{});

// The fields of the pegs in a row of the picture of `count` disks, from
// column 1: each peg's letter across its 2 count + 1 columns, two blanks
// between them.
std::string fields_of(int count) {
  const std::size_t width = 2 * static_cast<std::size_t>(count) + 1;
  return std::string(width, 'A') + "  " + std::string(width, 'B') + "  " +
         std::string(width, 'C');
}

// What a press of the left button at `column` and `row` names with
// `count` disks: the peg of its field, on the rows from the flight row (1)
// to the labels (count + 4).
tokens pressed(int count, int column, int row) {
  const std::string fields = fields_of(count);
  if (row < 1 || row > count + 4 || column < 1 ||
      column > static_cast<int>(fields.size())) {
    return {};
  }
  const char field = fields[static_cast<std::size_t>(column - 1)];
  if (field == ' ') {
    return {};
  }
  return {std::string("click ") + field};
}

class Clicks : public testing::TestWithParam<int> {};

TEST_P(Clicks, NameThePegOfTheirFieldOnEveryColumnAndRow) {
  const int count = GetParam();
  const int past_row = count + 6;
  const int past_column = static_cast<int>(fields_of(count).size()) + 3;
  for (int row = 0; row <= past_row; ++row) {
    for (int column = 0; column <= past_column; ++column) {
      const std::string press =
          "\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row) + "M";
      EXPECT_EQ(keys_of(count, press), pressed(count, column, row))
          << shown(press);
      if (column >= 1 && row >= 1) {
        const std::string old = {'\x1b',
                                 '[',
                                 'M',
                                 ' ',
                                 static_cast<char>(column + 32),
                                 static_cast<char>(row + 32)};
        EXPECT_EQ(keys_of(count, old), pressed(count, column, row))
            << shown(old);
      }
    }
  }
}

// In the old form every byte from 0x21 to 0x7E as the column or the row
// belongs to the report, and acts as no key; only the button byte 32 is a
// click.
TEST_P(Clicks, OldFormBytesAreNeverKeys) {
  const int count = GetParam();
  const tokens after = {"x"};
  for (int byte = 0x21; byte <= 0x7e; ++byte) {
    const auto b = static_cast<char>(byte);
    const int at = byte - 32;
    tokens as_column = pressed(count, at, 1);
    as_column.emplace_back("x");
    const std::string column_report = {'\x1b', '[', 'M', ' ', b, '!', 'x'};
    EXPECT_EQ(keys_of(count, column_report), as_column) << shown(column_report);
    tokens as_row = pressed(count, 1, at);
    as_row.emplace_back("x");
    const std::string row_report = {'\x1b', '[', 'M', ' ', '!', b, 'x'};
    EXPECT_EQ(keys_of(count, row_report), as_row) << shown(row_report);
  }
  for (int byte = 0x20; byte <= 0xff; ++byte) {
    const std::string report = {'\x1b', '[', 'M', static_cast<char>(byte),
                                '!',    '!', 'x'};
    const tokens keys = byte == 32 ? tokens{"click A", "x"} : after;
    EXPECT_EQ(keys_of(count, report), keys) << shown(report);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, Clicks, testing::Values(3, 12),
                         [](const testing::TestParamInfo<int>& disks) {
                           return std::to_string(disks.param) + "Disks";
                         });

}  // namespace
