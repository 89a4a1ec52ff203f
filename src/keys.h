// keys.h: the keys of a terminal's screen, read from its bytes as they
// arrive, in reads cut anywhere: each byte a key, but a sequence that
// begins with ESC (an arrow, a function key, a report of the mouse) read
// whole, so that none of its bytes acts as a key; and a click of the left
// button on a peg of the picture as a key that names that peg. A pure
// function of the bytes: it reads nothing and writes nothing, and needs
// nothing of the program but the layout of the pegs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "picture.h"
#include "tower.h"

namespace hanoi {

// A key: a byte typed, or a click on a peg.
class key {
 public:
  [[nodiscard]] static constexpr key typed(char byte) { return {byte, no_peg}; }
  [[nodiscard]] static constexpr key click(peg on) { return {'\0', on}; }

  [[nodiscard]] constexpr bool is_click() const { return on_ != no_peg; }
  // The byte typed, for a key that is no click.
  [[nodiscard]] constexpr char byte() const { return byte_; }
  // The peg clicked, for a click.
  [[nodiscard]] constexpr peg clicked() const { return on_; }

  friend constexpr bool operator==(key, key) = default;

 private:
  static constexpr peg no_peg = -1;
  constexpr key(char byte, peg on) : byte_(byte), on_(on) {}

  char byte_;
  peg on_;
};

// Reads the keys of a screen that shows the pegs of a tower of `count`
// disks (1 to most_drawn): row 1 the flight row, then the picture's rows
// (count + 1 rows of the pegs, the base, the labels), from column 1.
//
// Every byte is a key, but ESC begins a sequence, whatever read the byte
// after it comes in:
// - ESC then `[` or `O` is a sequence, read whole to its final byte (0x40
//   to 0x7E) across any number of reads. It acts only where it is a click:
//   a press of the left button reported as ESC `[<0;x;yM` (SGR), or in the
//   old form ESC `[` `M` and three bytes, the button (32 for the left one
//   pressed), the column and the row, each plus 32. Those three bytes are
//   the sequence's, whatever they are. A click at column x, on a row from
//   the flight row to the labels, inside the field of peg p, names p;
//   every other report (other buttons, releases, motion, the wheel, a
//   click outside the fields) is ignored, as is every other sequence.
// - An ESC inside a sequence drops what has come of it and begins anew
//   (but for the three bytes of the old form).
// - ESC then any other byte drops the ESC: that byte acts as itself (Alt-a
//   is a). ESC then ESC drops the first.
// What has come of a sequence stays across reads until it ends, or until
// reset() drops it.
class key_reader {
 public:
  explicit key_reader(int count) : layout_(count) {}

  // Takes the bytes of one read, in order, calling `each_key(key)` for
  // each key they complete.
  template <class Each_key>
  void read(std::string_view bytes, Each_key each_key) {
    for (const char byte : bytes) {
      if (const std::optional<key> found = take(byte)) {
        each_key(*found);
      }
    }
  }

  // Drops what has come of a sequence that has not ended, if any: the next
  // byte is read as if it came first.
  void reset() { state_ = state::ground; }

 private:
  enum class state : std::uint8_t {
    ground,      // between keys
    escape,      // after an ESC
    introduced,  // after ESC `[`
    sequence,    // inside a sequence that acts as nothing
    sgr_report,  // inside ESC `[<`, its numbers read so far
    old_report,  // after ESC `[` `M`, its three bytes read so far
  };

  // Takes one byte; the key it completes, if any.
  std::optional<key> take(char byte);
  std::optional<key> take_sgr(unsigned char byte);
  std::optional<key> take_old(unsigned char byte);
  // What a press of the left button at `column` and `row` (each from 1)
  // names: a click on the peg whose field it is in, or nothing.
  [[nodiscard]] std::optional<key> click_at(int column, int row) const;

  peg_layout layout_;
  state state_ = state::ground;
  // An SGR report: its numbers (the button, the column, the row), how many
  // have begun, whether the last one begun has a digit, and whether the
  // report has gone wrong (a byte that no report has, a number missing).
  std::array<std::uint32_t, 3> numbers_{};
  std::size_t begun_ = 0;
  bool has_digit_ = false;
  bool malformed_ = false;
  // The bytes of the old form: how many have come, and the first two.
  int old_taken_ = 0;
  unsigned char old_button_ = 0;
  unsigned char old_column_ = 0;
};

}  // namespace hanoi
