// same_text.h: compares texts that may be megabytes long, so that a failure
// shows the first line that differs with a little context, never the whole.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace hanoi_test {

// `count` lines of `text`, from line `first` (counted from 0).
inline std::string lines_of(std::string_view text, std::size_t first,
                            std::size_t count) {
  const auto next_line = [&](std::size_t at) {
    const std::size_t newline = text.find('\n', at);
    return newline == std::string_view::npos ? text.size() : newline + 1;
  };
  std::size_t begin = 0;
  for (std::size_t i = 0; i < first && begin < text.size(); ++i) {
    begin = next_line(begin);
  }
  std::size_t end = begin;
  for (std::size_t i = 0; i < count && end < text.size(); ++i) {
    end = next_line(end);
  }
  return std::string(text.substr(begin, end - begin));
}

// Succeeds when `actual` and `expected` are equal, byte for byte; otherwise
// names the first line that differs and shows both texts around it.
inline testing::AssertionResult same_text(std::string_view actual,
                                          std::string_view expected) {
  const auto differ = std::mismatch(actual.begin(), actual.end(),
                                    expected.begin(), expected.end());
  if (differ.first == actual.end() && differ.second == expected.end()) {
    return testing::AssertionSuccess();
  }
  // Up to the first difference the texts are the same, line ends included.
  const auto line =
      static_cast<std::size_t>(std::count(actual.begin(), differ.first, '\n'));
  constexpr std::size_t before = 2;
  const std::size_t first = line > before ? line - before : 0;
  constexpr std::size_t shown = 5;
  return testing::AssertionFailure()
         << "the texts differ from line " << line + 1 << " (byte "
         << differ.first - actual.begin() << "; " << actual.size() << " bytes, "
         << expected.size() << " expected)\n"
         << "actual, from line " << first + 1 << ":\n"
         << lines_of(actual, first, shown) << "\nexpected, from line "
         << first + 1 << ":\n"
         << lines_of(expected, first, shown);
}

}  // namespace hanoi_test
