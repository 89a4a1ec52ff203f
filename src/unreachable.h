// unreachable.h: tells the compiler that a place is never reached, so that
// it may leave out what it would otherwise do there (C++23's
// std::unreachable). It includes nothing, so that any header may take it.
#pragma once

namespace hanoi {

// Reaching a call of this is undefined behaviour: call it only where the
// code around it shows that nothing gets there. MSVC spells it
// __assume(false); GCC and clang, clang-cl too, __builtin_unreachable().
[[noreturn]] inline void unreachable() {
#if defined(_MSC_VER) && !defined(__clang__)
  __assume(false);
#else
  __builtin_unreachable();
#endif
}

}  // namespace hanoi
