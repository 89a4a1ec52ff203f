// play.h: the dialogue of --play, in which the user makes the moves: each
// is checked against the rules, the pegs are pictured after it, a hint
// gives the best move from wherever the disks stand, and the end says how
// the solution compares with the fewest moves there are.
#pragma once

#include <cstdint>
#include <string_view>

#include "moves.h"
#include "reader.h"
#include "tower.h"

namespace hanoi {

// The most disks that can be played: as many as a tower holds.
inline constexpr std::int32_t most_played = tower::most_disks;

// Plays one turn with `count` disks, 1 to most_played, on peg A, reading
// the moves from `input` from where it stands (the rest of the count's own
// line is the first move line). Returns true when the turn ends with the
// disks on C or given up, false when the input ends first. A failed read
// ends the program (see output.h), as does a failed write.
bool play(answer_reader& input, int count);

// The two halves of play(): the lines that say how to play (and, above
// most_drawn, that the pegs are not drawn), and the moves after them.
void write_play_introduction(int count);
bool play_moves(answer_reader& input, int count);

// --play's texts, each without its line end, for whoever shows them: the
// dialogue writes them as lines, the game on the screen shows them on its
// status line. `Out` takes text, characters and numbers with <<, as
// message and fixed_text do.

// The question's "Move K: ", around K.
inline constexpr std::string_view move_prompt_before = "Move ";
inline constexpr std::string_view move_prompt_after = ": ";

// "N moves" or "1 move".
template <class Out>
void add_moves(Out& out, std::uint64_t moves) {
  out << moves << moves_noun(moves);
}

// "Hint: X to Y (N moves to go)", the best move from where `pegs` stand,
// which are not solved.
template <class Out>
void add_hint(Out& out, const tower& pegs) {
  const best_move best = pegs.hint();
  out << "Hint: " << label_of(best.from) << " to " << label_of(best.to) << " (";
  add_moves(out, best.moves_to_go);
  out << " to go)";
}

// Why the move from `from` to `to` is refused, where `why` is no
// refusal::none.
template <class Out>
void add_refusal(Out& out, const tower& pegs, refusal why, peg from, peg to) {
  switch (why) {
    case refusal::none:
      return;
    case refusal::same_peg:
      out << "A disk must go to another peg.";
      return;
    case refusal::empty_peg:
      out << "There is no disk on " << label_of(from) << ".";
      return;
    case refusal::larger_on_smaller:
      out << "Disk " << static_cast<std::uint64_t>(pegs.top(from))
          << " cannot go on disk " << static_cast<std::uint64_t>(pegs.top(to))
          << ".";
      return;
  }
}

// The verdict on `count` disks solved in `moves` moves, against the
// fewest there are.
template <class Out>
void add_solved(Out& out, int count, std::uint64_t moves) {
  const std::uint64_t fewest = fewest_moves(count);
  out << "Solved in ";
  add_moves(out, moves);
  if (moves == fewest) {
    out << ", the fewest there are.";
  } else {
    out << "; the fewest is " << fewest << ".";
  }
}

// "Given up after N moves."
template <class Out>
void add_given_up(Out& out, std::uint64_t moves) {
  out << "Given up after ";
  add_moves(out, moves);
  out << ".";
}

}  // namespace hanoi
