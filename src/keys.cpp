// keys.cpp: the key reader, a byte at a time.

#include "keys.h"

#include <algorithm>
#include <optional>

#include "picture.h"
#include "tower.h"

namespace hanoi {

namespace {

constexpr unsigned char escape = 0x1b;
// A sequence ends at its final byte.
constexpr unsigned char first_final = 0x40;
constexpr unsigned char last_final = 0x7e;
constexpr bool is_final(unsigned char byte) {
  return byte >= first_final && byte <= last_final;
}
// The old form of a mouse report adds this to each of its three bytes; a
// button byte of it alone is the left button pressed.
constexpr int old_offset = 32;
constexpr unsigned char old_left_press = old_offset;
// An SGR report's numbers, and the largest kept (a column or row beyond
// any screen's): a longer number stays at it.
constexpr std::size_t button_number = 0;
constexpr std::size_t column_number = 1;
constexpr std::size_t row_number = 2;
constexpr std::uint32_t largest_number = 1'000'000;
constexpr std::uint32_t base = 10;
// The rows of the screen a click names a peg on, past the count: the
// flight row, the row of the bare pegs, the base and the labels.
constexpr int rows_beyond_count = 4;

}  // namespace

std::optional<key> key_reader::take(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  if (code == escape && state_ != state::old_report) {
    state_ = state::escape;
    return std::nullopt;
  }
  switch (state_) {
    case state::ground:
      return key::typed(byte);
    case state::escape:
      if (byte == '[') {
        state_ = state::introduced;
      } else if (byte == 'O') {
        state_ = state::sequence;
      } else {
        state_ = state::ground;
        return key::typed(byte);
      }
      return std::nullopt;
    case state::introduced:
      if (byte == 'M') {
        state_ = state::old_report;
        old_taken_ = 0;
      } else if (byte == '<') {
        state_ = state::sgr_report;
        numbers_ = {};
        begun_ = 1;
        has_digit_ = false;
        malformed_ = false;
      } else {
        state_ = is_final(code) ? state::ground : state::sequence;
      }
      return std::nullopt;
    case state::sequence:
      if (is_final(code)) {
        state_ = state::ground;
      }
      return std::nullopt;
    case state::sgr_report:
      return take_sgr(code);
    case state::old_report:
      return take_old(code);
  }
  return std::nullopt;
}

std::optional<key> key_reader::take_sgr(unsigned char byte) {
  if (byte >= '0' && byte <= '9') {
    std::uint32_t& number = numbers_[begun_ - 1];
    number = std::min(number * base + static_cast<std::uint32_t>(byte - '0'),
                      largest_number);
    has_digit_ = true;
  } else if (byte == ';' && has_digit_ && begun_ < numbers_.size()) {
    ++begun_;
    has_digit_ = false;
  } else if (!is_final(byte)) {
    malformed_ = true;
  } else {
    state_ = state::ground;
    const bool left_press = byte == 'M' && !malformed_ && has_digit_ &&
                            begun_ == numbers_.size() &&
                            numbers_[button_number] == 0;
    if (left_press) {
      return click_at(static_cast<int>(numbers_[column_number]),
                      static_cast<int>(numbers_[row_number]));
    }
  }
  return std::nullopt;
}

std::optional<key> key_reader::take_old(unsigned char byte) {
  switch (old_taken_++) {
    case 0:
      old_button_ = byte;
      return std::nullopt;
    case 1:
      old_column_ = byte;
      return std::nullopt;
    default:
      state_ = state::ground;
      if (old_button_ != old_left_press) {
        return std::nullopt;
      }
      return click_at(old_column_ - old_offset, byte - old_offset);
  }
}

std::optional<key> key_reader::click_at(int column, int row) const {
  if (row < 1 || row > layout_.count() + rows_beyond_count) {
    return std::nullopt;
  }
  for (peg p = 0; p < 3; ++p) {
    const int start = layout_.field_start(p) + 1;
    if (column >= start && column < start + layout_.field_width()) {
      return key::click(p);
    }
  }
  return std::nullopt;
}

}  // namespace hanoi
