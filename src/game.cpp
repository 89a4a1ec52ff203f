#include "game.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "animate.h"
#include "animate_loop.h"
#include "keys.h"
#include "output.h"
#include "picture.h"
#include "platform.h"
#include "play.h"
#include "reader.h"
#include "speed.h"
#include "terminal_host.h"
#include "tower.h"

namespace hanoi {
namespace {

// The keys line, in its items: each but the last ends in ';'.
constexpr std::string_view keys_items =
    "Keys: a b c lift and set down; ? hint; q give up; + - speed ";
constexpr char item_end = ';';
constexpr std::string_view to_unknown = " to ?";
constexpr std::string_view to_words = " to ";
static_assert(keys_items.size() + digits_of(fastest) + 1 <= row_capacity);

// The longest refusal or hint (a hint of 4095 moves to go), and the
// status line that shows it after the largest move number there is.
constexpr std::size_t longest_said = 40;
static_assert(move_prompt_before.size() +
                  digits_of(std::numeric_limits<std::uint64_t>::max()) +
                  move_prompt_after.size() + longest_said <=
              row_capacity);

// The screen's flight row, where a lifted disk rests.
constexpr int flight_row = 1;
constexpr int first_picture_row = flight_row + 1;

// The steps of the longest move of `count` disks, disk count from A to an
// empty C: each step takes 1 / (S times these) s at S moves a second.
int steps_of_longest(int count) { return steps_of({count, count, 0, 2, 1, 0}); }

}  // namespace

row_text game_keys_line(std::uint32_t speed, int columns) {
  assert(speed <= fastest);
  row_text line;
  line << keys_items << std::uint64_t{speed} << '.';
  const auto width = static_cast<std::size_t>(std::max(columns, 0));
  if (line.size() <= width) {
    return line;
  }
  const std::size_t end = line.view().substr(0, width).rfind(item_end);
  line.resize(end == std::string_view::npos ? 0 : end + 1);
  return line;
}

game_scene::game_scene(tower& pegs, picture& shown, std::uint32_t speed)
    : pegs_(pegs),
      shown_(shown),
      count_(pegs.count()),
      reader_(count_),
      speed_(speed) {}

std::string_view game_scene::row(int number, row_text& buffer) const {
  buffer.clear();
  if (number <= count_ + base_rows_below_pegs) {
    if (phase_ != phase::at_rest && phase_ != phase::over) {
      return pegs_row(shown_, flight_, step(), number, buffer);
    }
    if (number == flight_row) {
      return {};
    }
    return shown_.row(static_cast<std::size_t>(number - first_picture_row));
  }
  if (number == count_ + status_row_below_pegs) {
    buffer = status_line();
  } else if (number == count_ + keys_row_below_pegs) {
    buffer = game_keys_line(speed_, columns_);
  }
  return buffer.view();
}

std::int64_t game_scene::time_to_rest() const {
  // The least progress at which the last step is reached: below one_move
  // times the flight's steps, 80 at most, and so far below 2^64.
  const auto longest = static_cast<std::uint64_t>(steps_of_longest(count_));
  const std::uint64_t at_rest =
      (static_cast<std::uint64_t>(flight_steps_) * one_move + longest - 1) /
      longest;
  return static_cast<std::int64_t>((at_rest - progress_ + speed_ - 1) / speed_);
}

void game_scene::advance(std::int64_t elapsed) {
  // The progress stays below where the disk comes to rest: what would
  // take it there comes to rest instead, and the time left over counts
  // for the flight that a waiting key begins then.
  while (moving() && elapsed > 0) {
    const std::int64_t needed = time_to_rest();
    if (elapsed < needed) {
      progress_ += static_cast<std::uint64_t>(elapsed) * speed_;
      return;
    }
    elapsed -= needed;
    come_to_rest();
  }
}

void game_scene::take_keys(std::string_view bytes) {
  reader_.read(bytes, [this](key typed) { take_key(typed); });
}

void game_scene::take_size(platform::terminal_size size, bool too_small) {
  columns_ = size.columns;
  too_small_ = too_small;
  act_on_waiting();
}

row_text game_scene::verdict() const {
  assert(done());
  row_text line;
  if (given_up_) {
    add_given_up(line, moves_);
  } else {
    add_solved(line, count_, moves_);
  }
  line << '\n';
  return line;
}

// The keys of speed act at once, and keep the flight where it is: its
// progress goes on at the new pace. The others wait while a disk moves
// (or the terminal is too small, but for q), and behind any that wait.
void game_scene::take_key(key typed) {
  if (phase_ == phase::over) {
    return;
  }
  waiting_key waiting{action::name_peg, 0};
  if (typed.is_click()) {
    waiting.on = typed.clicked();
  } else {
    const char byte = typed.byte();
    if (byte == '+' || byte == '=') {
      speed_ = std::min(speed_ * 2, fastest);
      return;
    }
    if (byte == '-') {
      speed_ = std::max(speed_ / 2, slowest);
      return;
    }
    if (byte == '?') {
      waiting.what = action::hint;
    } else if (byte == 'q' || byte == 'Q') {
      waiting.what = action::give_up;
    } else if (byte >= 'a' && byte <= 'c') {
      waiting.on = peg_labelled(static_cast<char>(byte - 'a' + 'A'));
    } else if (byte >= 'A' && byte <= 'C') {
      waiting.on = peg_labelled(byte);
    } else {
      return;
    }
  }
  const bool waits = moving() || (waiting.what != action::give_up &&
                                  (too_small_ || waiting_count_ > 0));
  if (!waits) {
    act(waiting);
    return;
  }
  if (waiting_count_ < most_waiting) {
    waiting_[(first_waiting_ + waiting_count_) % most_waiting] = waiting;
    ++waiting_count_;
  }
}

void game_scene::act(waiting_key key) {
  said_.clear();
  switch (key.what) {
    case action::name_peg:
      name_peg(key.on);
      return;
    case action::hint:
      add_hint(said_, pegs_);
      return;
    case action::give_up:
      given_up_ = true;
      if (phase_ == phase::lifted) {
        start(phase::set_back, rise_steps(flight_));
      } else {
        end_turn();
      }
      return;
  }
}

void game_scene::name_peg(peg p) {
  if (phase_ == phase::at_rest) {
    if (pegs_.height(p) == 0) {
      add_refusal(said_, pegs_, refusal::empty_peg, p, p);
      return;
    }
    flight_ = flight_of(pegs_, p, p);
    start(phase::rising, rise_steps(flight_));
    return;
  }
  assert(phase_ == phase::lifted);
  const peg from = flight_.from;
  if (p == from) {
    start(phase::set_back, rise_steps(flight_));
    return;
  }
  if (const refusal why = pegs_.check(from, p); why != refusal::none) {
    add_refusal(said_, pegs_, why, from, p);
    return;
  }
  flight_ = flight_of(pegs_, from, p);
  start(phase::carried, across_steps(flight_) + fall_steps(flight_));
}

void game_scene::start(phase moving, int steps) {
  phase_ = moving;
  flight_steps_ = steps;
  progress_ = 0;
}

void game_scene::come_to_rest() {
  switch (phase_) {
    case phase::rising:
      phase_ = phase::lifted;
      break;
    case phase::carried: {
      const int disk = pegs_.move(flight_.from, flight_.to);
      shown_.moved(pegs_, flight_.from, flight_.to, disk);
      ++moves_;
      phase_ = phase::at_rest;
      if (pegs_.solved()) {
        end_turn();
      }
      break;
    }
    case phase::set_back:
      phase_ = phase::at_rest;
      if (given_up_) {
        end_turn();
      }
      break;
    case phase::at_rest:
    case phase::lifted:
    case phase::over:
      break;
  }
  act_on_waiting();
}

void game_scene::act_on_waiting() {
  while (!moving() && phase_ != phase::over && !too_small_ &&
         waiting_count_ > 0) {
    const waiting_key next = waiting_[first_waiting_];
    first_waiting_ = (first_waiting_ + 1) % most_waiting;
    --waiting_count_;
    act(next);
  }
}

void game_scene::end_turn() {
  phase_ = phase::over;
  waiting_count_ = 0;
}

int game_scene::steps_gone() const {
  const auto longest = static_cast<std::uint64_t>(steps_of_longest(count_));
  return static_cast<int>(std::min(progress_ * longest / one_move,
                                   static_cast<std::uint64_t>(flight_steps_)));
}

int game_scene::step() const {
  const int rise = rise_steps(flight_);
  switch (phase_) {
    case phase::rising:
      return steps_gone();
    case phase::lifted:
      return rise;
    case phase::carried:
      return rise + steps_gone();
    case phase::set_back:
      return rise - steps_gone();
    case phase::at_rest:
    case phase::over:
      break;
  }
  return 0;
}

row_text game_scene::status_line() const {
  row_text line;
  line << move_prompt_before << moves_ + 1 << move_prompt_after;
  if (said_.size() > 0) {
    line << said_.view();
  } else if (phase_ == phase::rising || phase_ == phase::lifted) {
    line << label_of(flight_.from) << to_unknown;
  } else if (phase_ == phase::carried) {
    line << label_of(flight_.from) << to_words << label_of(flight_.to);
  }
  line.trim();
  return line;
}

bool play_in_place(answer_reader& input, int count, std::uint32_t speed) {
  write_play_introduction(count);
  // Standard input first: where it is no terminal, the console's modes
  // stay as they are.
  if (count > most_drawn || !platform::keys_can_be_read() ||
      !platform::can_animate()) {
    return play_moves(input, count);
  }
  tower pegs(count);
  picture shown(pegs);
  game_scene scene(pegs, shown, speed);
  // Typed after the count on its line, the first keys of the game; and
  // where the terminal was not in line mode, whatever came with it too,
  // which would otherwise be read as the next answer. The line ends are
  // no keys.
  std::array<char, answer_reader::buffer_size> typed{};
  std::size_t typed_size = 0;
  do {
    const std::string_view line = input.take_held_line();
    assert(line.size() <= typed.size() - typed_size);
    std::copy(line.begin(), line.end(), typed.begin() + typed_size);
    typed_size += line.size();
  } while (input.holds_input());
  play_on_terminal(scene, true, {typed.data(), typed_size});
  shown.write();
  write_out(scene.verdict().view());
  return true;
}

}  // namespace hanoi
