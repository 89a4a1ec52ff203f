// terminal_host.h: the terminal as the host of the loop in animate_loop.h:
// the system's monotonic clock, the waits for keys, resizes and signals,
// the keys read, the terminal's size and the writes, through the platform.
// The modes that stay in place (--animate, and the game of --play
// --animate) play their scenes on it, once the terminal is taken.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "animate_loop.h"
#include "output.h"
#include "platform.h"

namespace hanoi {

class terminal_host {
 public:
  static std::int64_t now() { return platform::monotonic_now(); }

  // Waits as the loop asks. A failed wait, a terminal that has gone and a
  // failed read of the keys end the program (see output.h).
  animation_event wait_until(std::optional<std::int64_t> deadline);

  // Hands `bytes` over as the first keys, as if typed before anything
  // else; they are to stay where they are until the waits have handed
  // them over.
  void type_first(std::string_view bytes) { typed_first_ = bytes; }

  // The keys the last wait read.
  std::string_view keys() { return {keys_.data(), size_}; }

  static platform::terminal_size size() { return platform::size_of_terminal(); }

  static void write(std::string_view frame) { write_out(frame); }

  static void set_screen_restore(std::string_view sequences) {
    platform::set_screen_restore(sequences);
  }

 private:
  // The most keys read at once.
  static constexpr std::size_t most_keys = 256;
  std::array<char, most_keys> keys_{};
  std::size_t size_ = 0;
  std::string_view typed_first_;
};

// Plays `scene` on the terminal: takes it (its keys too where `keys`),
// hands `typed_first` over as the first keys, runs the loop until the
// scene is done, and puts the terminal back. Where the terminal cannot be
// taken, the program ends (see output.h).
template <class Scene>
void play_on_terminal(Scene& scene, bool keys,
                      std::string_view typed_first = {}) {
  if (const int error = platform::take_terminal(keys); error != 0) {
    fail("cannot take the terminal", error);
  }
  terminal_host host;
  host.type_first(typed_first);
  run_scene(host, scene);
  platform::restore_terminal();
}

}  // namespace hanoi
