// hanoi: an interactive console program that solves the Tower of Hanoi
// puzzle with three pegs. Each turn asks how many disks start on peg A and
// writes the shortest sequence of moves that carries them to peg C (with
// --animate, moves the disks there across the terminal), or, with --play,
// lets the user make the moves (with --animate as well, on the screen); a
// count of zero or less ends the program.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "animate.h"
#include "explain.h"
#include "game.h"
#include "moves.h"
#include "options.h"
#include "output.h"
#include "picture.h"
#include "platform.h"
#include "play.h"
#include "reader.h"
#include "speed.h"

namespace {

using hanoi::write_out;

constexpr std::string_view prompt =
    "What is the number of disks initially on A? ";

void write_banner() {
  write_out("\n");
  write_out("\n");
  write_out("Let's play with the Tower of Hanoi puzzle with three pegs:\n");
  write_out("Source peg is A, Medium peg is B, the destination peg is C.\n");
  write_out("\n");
}

void write_header() {
  write_out("\n");
  write_out(
      "The followins is the sequence of moves to move disks one by one\n");
  write_out("following the rules until all disks are moved to C\n");
  write_out("\n");
}

// Asks until an answer is a count, and returns it. An answer that is no
// count gets a hint and the question again at once; the rest of its line is
// dropped after that, as it arrives. So does a count above `most`, with the
// hint `too_many` where there is one (--play's limit, for any count above
// it, however large), or else the one for counts above 2147483647. The end
// of the input, and a number below the 32-bit range, end the dialogue as
// an answer of 0 does.
// A failed read ends the program (see output.h) with nothing more on
// standard output.
std::int32_t ask_count(hanoi::answer_reader& input, std::int32_t most,
                       std::string_view too_many) {
  write_out(prompt);
  for (;;) {
    const hanoi::read_result answer = input.read_count();
    switch (answer.status) {
      case hanoi::read_status::ok:
        if (answer.count <= most) {
          return answer.count;
        }
        write_out(too_many);
        break;
      case hanoi::read_status::too_small:
      case hanoi::read_status::end_of_input:
        return 0;
      case hanoi::read_status::failed:
        hanoi::fail("cannot read standard input", answer.error);
      case hanoi::read_status::not_a_number:
        write_out(
            "Please enter a whole number of disks (0 or less ends the "
            "program).\n");
        break;
      case hanoi::read_status::too_large:
        if (!too_many.empty()) {
          write_out(too_many);
          break;
        }
        // hanoi::max_count, written out; the tests hold the two together.
        write_out(
            "That is too many disks: the largest number accepted is "
            "2147483647.\n");
        break;
    }
    write_out(prompt);
    input.discard_line();
  }
}

// The program, once its arguments are in UTF-8 (`command_line` leaves out
// the program's name).
int run(std::span<const char* const> command_line) {
  const hanoi::request request = hanoi::answer_arguments(command_line);
  if (request.exit_status) {
    return *request.exit_status;
  }
  // The banner would be read back as answers, and the file would grow
  // without end (or, on a pipe, go round for ever).
  if (hanoi::platform::same_file_or_pipe(hanoi::platform::standard_input,
                                         hanoi::platform::standard_output)) {
    hanoi::write_error({"hanoi: standard input is standard output\n"});
    return EXIT_FAILURE;
  }
  hanoi::answer_reader input(hanoi::platform::standard_input);
  for (;;) {
    write_banner();
    if (request.play) {
      const std::int32_t count =
          // hanoi::most_played, written out; the tests hold the two together.
          ask_count(input, hanoi::most_played,
                    "That is too many disks to play: the most is 64.\n");
      const bool played =
          count >= 1 &&
          (request.animate
               ? hanoi::play_in_place(
                     input, count,
                     request.speed.value_or(hanoi::default_play_speed))
               : hanoi::play(input, count));
      if (!played) {
        write_out("\n");
        input.give_back();
        return 0;
      }
      continue;
    }
    const std::int32_t count = ask_count(input, hanoi::max_count, {});
    write_header();
    if (request.animate) {
      hanoi::write_animated_moves(
          count, request.speed.value_or(hanoi::default_speed), request.explain);
    } else if (request.explain) {
      hanoi::write_explained_moves(count, request.draw);
    } else if (request.draw) {
      hanoi::write_drawn_moves(count);
    } else {
      hanoi::move_disks('A', 'C', 'B', count);
    }
    if (count < 1) {
      // What the dialogue did not take stays for whoever reads next.
      input.give_back();
      return 0;
    }
  }
}

}  // namespace

#if defined(_WIN32)
// Windows hands the command line over in UTF-16 here, whole; through main
// it would come in the ANSI code page, with '?' for what that lacks.
int wmain(int argc, wchar_t** argv) {
  const std::span<wchar_t* const> given(argv, static_cast<std::size_t>(argc));
  std::vector<std::string> arguments;
  for (const wchar_t* argument : given.empty() ? given : given.subspan(1)) {
    arguments.push_back(hanoi::platform::utf8_of_utf16(argument));
  }
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) {
    pointers.push_back(argument.c_str());
  }
  return run(pointers);
}
#else
int main(int argc, char** argv) {
  // argv[0] is the program's name, when there is one at all.
  const std::span<const char* const> command_line(
      argv, static_cast<std::size_t>(argc));
  return run(command_line.empty() ? command_line : command_line.subspan(1));
}
#endif
