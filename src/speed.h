// speed.h: the pace of --animate, in moves a second: its bounds, which
// the command line checks and the keys keep to, and its default.
#pragma once

#include <cstdint>

namespace hanoi {

// The pace, in moves a second.
inline constexpr std::uint32_t slowest = 1;
inline constexpr std::uint32_t fastest = 1'000'000;
inline constexpr std::uint32_t default_speed = 2;
// The game's pace (--play --animate), where a move is one disk, not a
// solution to watch.
inline constexpr std::uint32_t default_play_speed = 4;

}  // namespace hanoi
