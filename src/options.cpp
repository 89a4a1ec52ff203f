#include "options.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "output.h"
#include "speed.h"
#include "version.h"

namespace hanoi {
namespace {

// The 12 and the 64 are hanoi::most_drawn and hanoi::most_played, the 2
// and the 4 hanoi::default_speed and hanoi::default_play_speed, written
// out; the tests hold them together.
constexpr std::string_view help =
    "Usage: hanoi [--draw] [--play | --explain] [--animate [--speed=N]] [--]\n"
    "       hanoi --help | --version\n"
    "Solves the Tower of Hanoi puzzle with three pegs. For each number of\n"
    "disks read from standard input it writes the shortest sequence of moves\n"
    "that carries them from peg A to peg C, one move per line, and asks\n"
    "again; an answer of 0 or less, or the end of the input, ends it. With\n"
    "--play the user makes the moves instead, typed as two peg letters\n"
    "(AC), each checked against the rules; ? gives the best move from where\n"
    "the disks stand, q gives up. With --animate the disks move across the\n"
    "terminal: + and - change the speed, space pauses, q stops. With both,\n"
    "the game is played on the screen: a, b and c (or a click on a peg) lift\n"
    "a disk and set it down. With --explain each move is shown inside the\n"
    "smaller tower it belongs to, indented; with --animate, below the pegs.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --draw     picture the pegs after every move (12 disks or fewer)\n"
    "  --play     make the moves yourself, checked, with hints (64 disks or "
    "fewer)\n"
    "  --animate  move the disks across the terminal (12 disks or fewer)\n"
    "  --speed=N  moves a second, 1 to 1000000 (default 2; 4 with --play)\n"
    "  --explain  indent each move inside its smaller tower (12 disks or "
    "fewer)\n"
    "  --         end the options; no argument may follow\n"
    "\n"
    "Of --help and --version, the first one given is answered.\n"
    "Exit status: 0 when the dialogue ends, 1 when reading standard input or\n"
    "writing standard output fails or when both are one file, 2 for a wrong\n"
    "argument.\n";

constexpr int usage_error = 2;

// The length of the UTF-8 sequence that starts `bytes`, when it is a
// valid one (RFC 3629: no overlong form, no surrogate, nothing above
// U+10FFFF), with its code point; 0 when it is not valid.
struct utf8_character {
  std::size_t length = 0;
  char32_t code_point = 0;
};

utf8_character decode_utf8(std::string_view bytes) {
  // What each lead byte starts: the sequence's length, the bits of the code
  // point that the lead byte holds, and the range that the second byte
  // must lie in, which rules out overlong forms, surrogates and code points
  // past U+10FFFF. Every later byte lies in the continuation range.
  struct lead {
    unsigned char first_low, first_high;
    std::size_t length;
    unsigned char payload;
    unsigned char second_low, second_high;
  };
  constexpr unsigned char continuation_low = 0x80;
  constexpr unsigned char continuation_high = 0xbf;
  constexpr std::array<lead, 8> leads{{
      {0xc2, 0xdf, 2, 0x1f, continuation_low, continuation_high},
      {0xe0, 0xe0, 3, 0x0f, 0xa0, continuation_high},
      {0xe1, 0xec, 3, 0x0f, continuation_low, continuation_high},
      {0xed, 0xed, 3, 0x0f, continuation_low, 0x9f},
      {0xee, 0xef, 3, 0x0f, continuation_low, continuation_high},
      {0xf0, 0xf0, 4, 0x07, 0x90, continuation_high},
      {0xf1, 0xf3, 4, 0x07, continuation_low, continuation_high},
      {0xf4, 0xf4, 4, 0x07, continuation_low, 0x8f},
  }};
  constexpr unsigned continuation_bits = 6;
  constexpr unsigned continuation_payload = 0x3f;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto* const found =
      std::find_if(leads.begin(), leads.end(), [first](const lead& l) {
        return first >= l.first_low && first <= l.first_high;
      });
  if (found == leads.end() || bytes.size() < found->length) {
    return {};
  }
  auto code_point = static_cast<char32_t>(first & found->payload);
  for (std::size_t i = 1; i < found->length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    const bool second = i == 1;
    if (next < (second ? found->second_low : continuation_low) ||
        next > (second ? found->second_high : continuation_high)) {
      return {};
    }
    code_point = (code_point << continuation_bits) |
                 static_cast<char32_t>(next & continuation_payload);
  }
  return {found->length, code_point};
}

// Characters that are valid UTF-8 and still shown escaped: the C1
// controls, which a terminal may act on, and the twelve bidirectional
// controls (Unicode's Bidi_Control), which reorder what is shown around
// them: the Arabic letter mark, the left-to-right and right-to-left marks,
// the embeddings and overrides, and the isolates.
bool is_hidden_control(char32_t code_point) {
  return (code_point >= U'\u0080' && code_point <= U'\u009f') ||
         code_point == U'\u061c' || code_point == U'\u200e' ||
         code_point == U'\u200f' ||
         (code_point >= U'\u202a' && code_point <= U'\u202e') ||
         (code_point >= U'\u2066' && code_point <= U'\u2069');
}

// Adds `byte` to `out` as a C octal escape of three digits, which C
// reads back as that byte whatever follows it.
void add_octal(message& out, unsigned char byte) {
  constexpr unsigned bits_per_digit = 3;
  constexpr unsigned low_digit = 07;
  const std::array<char, 4> escape{
      '\\', static_cast<char>('0' + (byte >> (2 * bits_per_digit))),
      static_cast<char>('0' + ((byte >> bits_per_digit) & low_digit)),
      static_cast<char>('0' + (byte & low_digit))};
  out << std::string_view(escape.data(), escape.size());
}

// Adds the one ASCII byte `c` to `out`, escaped as C would write it
// between single quotes where it is a control, a backslash or a quote.
void add_ascii(message& out, char c) {
  // The control characters that C names by a letter, and those letters.
  constexpr std::string_view named = "\a\b\t\n\v\f\r\\'";
  constexpr std::string_view letters = "abtnvfr\\'";
  constexpr unsigned first_printable = 0x20;
  constexpr unsigned del = 0x7f;
  const auto byte = static_cast<unsigned char>(c);
  if (const std::size_t at = named.find(c); at != std::string_view::npos) {
    const std::array<char, 2> escape{'\\', letters[at]};
    out << std::string_view(escape.data(), escape.size());
  } else if (byte < first_printable || byte == del) {
    add_octal(out, byte);
  } else {
    out << c;
  }
}

// Adds `argument` to `out` as it can be shown between single quotes on
// one line and read back exactly with C's escapes: controls, the backslash
// and the quote escaped; every byte that is not part of valid UTF-8, and
// the C1 and bidirectional controls, as octal escapes, byte by byte; every
// other character, UTF-8 included, as it is.
void add_shown(message& out, std::string_view argument) {
  constexpr unsigned first_non_ascii = 0x80;
  while (!argument.empty()) {
    if (static_cast<unsigned char>(argument[0]) < first_non_ascii) {
      add_ascii(out, argument[0]);
      argument.remove_prefix(1);
      continue;
    }
    const utf8_character character = decode_utf8(argument);
    if (character.length == 0) {
      // Decoding starts again at the next byte.
      add_octal(out, static_cast<unsigned char>(argument[0]));
      argument.remove_prefix(1);
    } else if (is_hidden_control(character.code_point)) {
      for (std::size_t i = 0; i < character.length; ++i) {
        add_octal(out, static_cast<unsigned char>(argument[i]));
      }
      argument.remove_prefix(character.length);
    } else {
      out << argument.substr(0, character.length);
      argument.remove_prefix(character.length);
    }
  }
}

// Refuses the command line: "hanoi: <what>" on standard error, then
// `value` between single quotes where there is one (shown as add_shown
// has it), then the pointer to --help, as one message; returns the status
// of a wrong argument.
int refuse(std::string_view what,
           std::optional<std::string_view> value = std::nullopt) {
  message refusal(write_error_text);
  refusal << "hanoi: " << what;
  if (value) {
    refusal << " '";
    add_shown(refusal, *value);
    refusal << "'";
  }
  refusal << "\nTry 'hanoi --help' for more information.\n";
  refusal.send();
  return usage_error;
}

// The moves a second that `value` names: one or more ASCII digits, leading
// zeros allowed, worth slowest to fastest; nothing otherwise.
std::optional<std::uint32_t> speed_named(std::string_view value) {
  if (value.empty()) {
    return std::nullopt;
  }
  std::uint32_t speed = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    // Past fastest it stays past it, without overflow.
    constexpr std::uint32_t base = 10;
    speed = std::min(speed * base + static_cast<std::uint32_t>(c - '0'),
                     fastest + 1);
  }
  if (speed < slowest || speed > fastest) {
    return std::nullopt;
  }
  return speed;
}

constexpr std::string_view speed_option = "--speed";

bool is_speed(std::string_view argument) {
  return argument == speed_option || argument.starts_with("--speed=");
}

// Reads the --speed at `arguments[at]` into `speed`: its value after "=",
// or the next argument, whatever it is (`at` is moved past it). Returns
// the status of its refusal where it is refused.
std::optional<int> read_speed(std::span<const char* const> arguments,
                              std::size_t& at,
                              std::optional<std::uint32_t>& speed) {
  const std::string_view argument = arguments[at];
  std::string_view value;
  if (argument == speed_option) {
    if (at + 1 == arguments.size()) {
      return refuse("--speed needs a number of moves a second");
    }
    value = arguments[++at];
  } else {
    value = argument;
    value.remove_prefix(speed_option.size() + 1);  // "--speed="
  }
  speed = speed_named(value);
  if (!speed) {
    // slowest and fastest, written out; the tests hold them together.
    return refuse("--speed takes 1 to 1000000 moves a second, not", value);
  }
  return std::nullopt;
}

// The options that do not go together, judged once all are read: the
// status of the refusal, if there is one.
std::optional<int> refuse_together(const request& asked) {
  if (asked.speed && !asked.animate) {
    return refuse("--speed is only for --animate");
  }
  if (asked.explain && asked.play) {
    return refuse("--explain and --play do not go together");
  }
  return std::nullopt;
}

// Sets in `asked` the switch that `argument` names, if it is one of them:
// --draw, --play, --animate or --explain.
bool take_switch(std::string_view argument, request& asked) {
  if (argument == "--draw") {
    asked.draw = true;
  } else if (argument == "--play") {
    asked.play = true;
  } else if (argument == "--animate") {
    asked.animate = true;
  } else if (argument == "--explain") {
    asked.explain = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

request answer_arguments(std::span<const char* const> arguments) {
  // Read left to right up to "--": every argument must be known before
  // anything is written to standard output.
  std::string_view answer;  // the first of --help and --version
  request asked;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && take_switch(argument, asked)) {
      continue;
    } else if (!options_ended && is_speed(argument)) {
      if (const std::optional<int> refused =
              read_speed(arguments, i, asked.speed)) {
        return {refused};
      }
    } else if (!options_ended &&
               (argument == "--help" || argument == "--version")) {
      if (answer.empty()) {
        answer = argument;
      }
    } else {
      return {refuse("unexpected argument", argument)};
    }
  }
  if (answer == "--help") {
    write_out(help);
    return {0};
  }
  if (answer == "--version") {
    write_out(version_text);
    return {0};
  }
  if (const std::optional<int> refused = refuse_together(asked)) {
    return {refused};
  }
  return asked;
}

}  // namespace hanoi
