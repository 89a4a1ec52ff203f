// The part of the platform interface (platform.h) that is the same on
// every system: Windows' 16-bit units turned into UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform.h"

namespace hanoi::platform {
namespace {

// Turns 16-bit units into UTF-8 one code point at a time: utf8_of_utf16 joins a high surrogate
// with the low one right after it, and append_utf8 encodes the result. A surrogate without its
// partner is not refused but encoded by itself, in three bytes.
constexpr char32_t high_surrogates = 0xd800;
constexpr char32_t low_surrogates = 0xdc00;
constexpr char32_t past_surrogates = 0xe000;
constexpr char32_t first_supplementary = 0x10000;
constexpr unsigned surrogate_bits = 10;

bool is_high_surrogate(char32_t unit) {
  return unit >= high_surrogates && unit < low_surrogates;
}
bool is_low_surrogate(char32_t unit) {
  return unit >= low_surrogates && unit < past_surrogates;
}

// Appends `code_point` as UTF-8, a surrogate as if it were a character.
void append_utf8(std::string& text, char32_t code_point) {
  constexpr char32_t one_byte = 0x80;
  constexpr char32_t two_bytes = 0x800;
  constexpr unsigned bits = 6;
  constexpr char32_t low_bits = 0x3f;
  constexpr char32_t continuation = 0x80;
  // The lead bytes of two, three and four bytes, before their bits.
  constexpr char32_t lead_of_two = 0xc0;
  constexpr char32_t lead_of_three = 0xe0;
  constexpr char32_t lead_of_four = 0xf0;
  const auto byte = [](char32_t value) {
    return static_cast<char>(static_cast<unsigned char>(value));
  };
  if (code_point < one_byte) {
    text += byte(code_point);
  } else if (code_point < two_bytes) {
    text += byte(lead_of_two | (code_point >> bits));
    text += byte(continuation | (code_point & low_bits));
  } else if (code_point < first_supplementary) {
    // For example, 0x20ac gives 0xe2 0x82 0xac: its top 4 bits, then two groups of 6.
    text += byte(lead_of_three | (code_point >> (2 * bits)));
    text += byte(continuation | ((code_point >> bits) & low_bits));
    text += byte(continuation | (code_point & low_bits));
  } else {
    // The largest pair gives 0x10ffff, so at most 4 is left here and the lead byte stays within
    // 0xf4.
    text += byte(lead_of_four | (code_point >> (3 * bits)));
    text += byte(continuation | ((code_point >> (2 * bits)) & low_bits));
    text += byte(continuation | ((code_point >> bits) & low_bits));
    text += byte(continuation | (code_point & low_bits));
  }
}

}  // namespace

std::string utf8_of_utf16(std::wstring_view units) {
  // Where wchar_t is wider than 16 bits, only the low 16 count.
  constexpr char32_t unit_mask = 0xffff;
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = static_cast<char32_t>(units[i]) & unit_mask;
    // After the last unit 0 stands in, which is no low surrogate, so a high one at the end is
    // encoded alone.
    const char32_t next = i + 1 < units.size()
                              ? static_cast<char32_t>(units[i + 1]) & unit_mask
                              : 0;
    if (is_high_surrogate(unit) && is_low_surrogate(next)) {
      // For example, 0xd83d 0xde00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
      append_utf8(text, first_supplementary +
                            ((unit - high_surrogates) << surrogate_bits) +
                            (next - low_surrogates));
      // The low half is used up; without this step it would be encoded again by itself.
      ++i;
    } else {
      append_utf8(text, unit);
    }
  }
  return text;
}

}  // namespace hanoi::platform
