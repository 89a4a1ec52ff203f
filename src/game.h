// game.h: the game on the screen, played with keys and clicks with
// --play's rules, hints and verdict: a key or a click on a peg lifts its
// top disk to the row above the pegs, another carries it to a peg and sets
// it down. A scene of the loop in animate_loop.h, and a pure one: what it
// shows and does follows from the bytes typed and its clock alone. And the
// turn of --play --animate, which plays it on the terminal, or falls back
// to --play's moves where it cannot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "animate.h"
#include "keys.h"
#include "picture.h"
#include "platform.h"
#include "reader.h"
#include "tower.h"

namespace hanoi {

// "Keys: a b c lift and set down; ? hint; q give up; + - speed S.", cut
// after the last of its items (each ends in ';', the last in '.') that fits
// in `columns`, never inside one: empty where not even the first fits.
row_text game_keys_line(std::uint32_t speed, int columns);

// The game of a tower of `pegs.count()` disks, 1 to most_drawn, on `pegs`
// (shown in `shown`, which it keeps up to date), as a scene of the loop:
// - a, b, c (A, B, C, or a click on a peg's field) with no disk lifted
//   lifts the top disk of that peg, or is refused where there is none;
//   with a disk lifted, the same peg sets it back, another carries it
//   there, which is the move, counted once the disk is down, or is
//   refused by --play's rules, and the disk stays lifted;
// - ? shows --play's hint for the position, any lifted disk set back;
// - q gives up, once a lifted disk is set back;
// - + (or =) and - double and halve the pace, in moves a second.
// A disk moves one row or column a step, 1 / (S (6 count + 8)) s a step
// at S moves a second, so that the longest move takes 1 / S s. While a
// disk moves, the keys of speed act at once and the others wait, 64 at
// most, each acted on in turn once it is at rest.
class game_scene {
 public:
  game_scene(tower& pegs, picture& shown, std::uint32_t speed);

  [[nodiscard]] int count() const { return count_; }
  // Nothing below the keys line.
  [[nodiscard]] int rows() const { return rows_needed(count_); }
  // A click on a peg acts as its letter.
  [[nodiscard]] static bool takes_clicks() { return true; }
  // Row `number` (1 to rows()) as it stands now.
  std::string_view row(int number, row_text& buffer) const;
  // Whether a disk is moving: rising, carried or set back.
  [[nodiscard]] bool moving() const {
    return phase_ == phase::rising || phase_ == phase::carried ||
           phase_ == phase::set_back;
  }
  // While moving, the nanoseconds until the disk is at rest.
  [[nodiscard]] std::int64_t time_to_rest() const;
  // `elapsed` nanoseconds (an hour at most) have gone while moving.
  void advance(std::int64_t elapsed);
  // The bytes typed, as they came: keys, sequences and clicks.
  void take_keys(std::string_view bytes);
  // The terminal is `size.columns` wide, and shows the lines that say it
  // is too small instead of the scene where `too_small` is set: then the
  // keys that name a peg and ? wait, as while a disk moves. Until told,
  // the width takes the whole keys line.
  void take_size(platform::terminal_size size, bool too_small);
  // The last disk down on C, or given up and any lifted disk set back.
  [[nodiscard]] bool done() const { return phase_ == phase::over; }
  // Once done: --play's verdict, and its line end.
  [[nodiscard]] row_text verdict() const;

 private:
  // Where the disk that is off its stack is, if any.
  enum class phase : std::uint8_t {
    at_rest,   // every disk on a peg
    rising,    // lifted off its peg, on its way up
    lifted,    // at rest in the flight row
    carried,   // across and down to another peg
    set_back,  // back down to its peg
    over,      // the turn has ended
  };
  // What a key that waits will do.
  enum class action : std::uint8_t { name_peg, hint, give_up };
  struct waiting_key {
    action what;
    peg on;
  };
  static constexpr std::size_t most_waiting = 64;

  void take_key(key typed);
  void act(waiting_key key);
  void name_peg(peg p);
  // Starts the disk moving from where it is, `steps` steps.
  void start(phase moving, int steps);
  // The disk has come to rest at the end of its flight.
  void come_to_rest();
  // Acts on the waiting keys, in turn, while nothing moves.
  void act_on_waiting();
  void end_turn();
  // The step of `flight_` (see pegs_row) the disk is at.
  [[nodiscard]] int step() const;
  // The steps of the flight so far (at most flight_steps_).
  [[nodiscard]] int steps_gone() const;
  [[nodiscard]] row_text status_line() const;

  tower& pegs_;
  picture& shown_;
  int count_;
  key_reader reader_;
  phase phase_ = phase::at_rest;
  // The disk off its stack, from peg flight_.from (and to flight_.to once
  // carried), and the steps of its flight so far, as progress in
  // nanoseconds times moves a second (see one_move).
  flight flight_{};
  int flight_steps_ = 0;
  std::uint64_t progress_ = 0;
  std::uint32_t speed_;
  std::uint64_t moves_ = 0;
  bool given_up_ = false;
  // A refusal or a hint, shown on the status line until the next key
  // acts.
  row_text said_;
  std::array<waiting_key, most_waiting> waiting_{};
  std::size_t first_waiting_ = 0;
  std::size_t waiting_count_ = 0;
  int columns_ = static_cast<int>(row_capacity);
  bool too_small_ = false;
};

// The turn of --play --animate for `count` disks, 1 to most_played, read
// from `input` where the count's line stands: --play's introduction, then
// the game on the terminal's screen where standard input is a terminal,
// standard output one that the animation can run on, and count is at
// most most_drawn (the rest of the count's line comes first, as keys);
// otherwise the moves of --play's dialogue. Once the game ends, the
// picture of the pegs and the verdict are written on the ordinary screen.
// Returns as play() does. A failure ends the program (see output.h).
bool play_in_place(answer_reader& input, int count, std::uint32_t speed);

}  // namespace hanoi
