// test_terminal.h: a terminal for the loop of animate_loop.h, with a clock
// of the test's own that moves only when the loop waits, and a script of
// what happens to it: keys typed, sizes, stops. The tables of the scenes
// drive the loop through it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "animate_loop.h"
#include "platform.h"

namespace hanoi_test {

inline constexpr std::int64_t second = 1'000'000'000;
inline constexpr std::int64_t frame_time = second / 60;

// Something that happens to the terminal at a time: keys typed, a new
// size, or the program going on after a stop (`resumed`, with
// `stopped_for` the time it was stopped).
struct happening {
  std::int64_t at;
  std::string keys;
  hanoi::platform::terminal_size size{};
  bool resumed = false;
  std::int64_t stopped_for = 0;
};

// A terminal whose clock moves only when the loop waits: to the deadline,
// or to the next happening before it (with no deadline, to the next
// happening, however far). Every frame is kept with its time, and every
// wait with its deadline; apart from them, the write that leaves the
// screen (the alternate screen left), and each sequence the loop gives the
// platform to leave it on the other ways out.
class test_terminal {
 public:
  explicit test_terminal(std::deque<happening> script = {},
                         hanoi::platform::terminal_size size = {80, 24})
      : script_(std::move(script)), size_(size) {}

  [[nodiscard]] std::int64_t now() const { return clock_; }

  hanoi::animation_event wait_until(std::optional<std::int64_t> until) {
    waits_.push_back({clock_, until});
    // Far more than any test's animation waits: a loop that goes round
    // without end is stopped.
    constexpr std::size_t most_waits = 100'000;
    if (!until && script_.empty()) {
      ADD_FAILURE() << "a wait without end, at " << clock_;
      keys_ = "q";
      return hanoi::animation_event::keys;
    }
    if (waits_.size() > most_waits) {
      ADD_FAILURE() << "more than " << most_waits << " waits, at " << clock_;
      keys_ = "q";
      return hanoi::animation_event::keys;
    }
    const std::int64_t deadline = until.value_or(script_.front().at);
    if (deadline < clock_) {
      ADD_FAILURE() << "a wait at " << clock_ << " until " << deadline
                    << ", a time already passed";
      keys_ = "q";
      return hanoi::animation_event::keys;
    }
    if (!script_.empty() && script_.front().at <= deadline) {
      const happening next = script_.front();
      script_.pop_front();
      clock_ = std::max(clock_, next.at);
      if (next.resumed || next.stopped_for > 0) {
        clock_ += next.stopped_for;
        return hanoi::animation_event::resumed;
      }
      if (next.keys.empty()) {
        size_ = next.size;
        return hanoi::animation_event::resized;
      }
      keys_ = next.keys;
      return hanoi::animation_event::keys;
    }
    clock_ = std::max(clock_, deadline) + lateness_;
    lateness_ = 0;
    return hanoi::animation_event::deadline;
  }

  std::string_view keys() { return keys_; }
  hanoi::platform::terminal_size size() { return size_; }
  void write(std::string_view bytes) {
    if (left_) {
      ADD_FAILURE() << "a write after the screen was left: " << bytes;
    }
    if (bytes.ends_with("\x1b[?1049l")) {
      left_ = std::string(bytes);
      return;
    }
    frames_.push_back({clock_, std::string(bytes)});
  }
  void set_screen_restore(std::string_view sequences) {
    restores_.push_back(
        {frames_.size(), left_.has_value(), std::string(sequences)});
  }

  // The next wait ends this much after its deadline.
  void be_late_once(std::int64_t by) { lateness_ = by; }

  struct frame {
    std::int64_t at;
    std::string bytes;
  };
  [[nodiscard]] const std::vector<frame>& frames() const { return frames_; }
  struct wait {
    std::int64_t at;
    std::optional<std::int64_t> deadline;
  };
  [[nodiscard]] const std::vector<wait>& waits() const { return waits_; }
  // What left the screen, if it was left.
  [[nodiscard]] const std::optional<std::string>& left() const { return left_; }
  // A sequence given for the screen's restore: when (after how many
  // frames, and whether after the leaving), and what.
  struct restore {
    std::size_t after_frames;
    bool after_leaving;
    std::string sequences;
    friend bool operator==(const restore&, const restore&) = default;
    friend void PrintTo(const restore& given, std::ostream* out) {
      *out << "after " << given.after_frames << " frames"
           << (given.after_leaving ? " and the leaving: " : ": ")
           << testing::PrintToString(given.sequences);
    }
  };
  [[nodiscard]] const std::vector<restore>& restores() const {
    return restores_;
  }

 private:
  std::int64_t clock_ = 0;
  std::int64_t lateness_ = 0;
  std::deque<happening> script_;
  hanoi::platform::terminal_size size_;
  std::string keys_;
  std::vector<frame> frames_;
  std::vector<wait> waits_;
  std::optional<std::string> left_;
  std::vector<restore> restores_;
};

}  // namespace hanoi_test
