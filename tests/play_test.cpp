// --play with the real executable: what every kind of move line gives,
// whole games, the solver's own move lists checked, the count question's
// limits, the terminal, and reading failures.

#include "play.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "child.h"
#include "dialogue_text.h"
#include "picture.h"
#include "reference.h"
#include "table.h"

namespace {

using hanoi_test::banner;
using hanoi_test::child;
using hanoi_test::exited_with;
using hanoi_test::input_from;
using hanoi_test::outcome;
using hanoi_test::output_to;
using hanoi_test::prompt;
using hanoi_test::run_hanoi;
using namespace std::chrono_literals;

const std::string introduction =
    "\n"
    "Move the disks one by one from A to C, never a larger disk on a smaller "
    "one.\n"
    "Type a move as two peg letters, such as AC; ? for a hint, q to give "
    "up.\n"
    "\n";

const std::string one_disk_on_a =
    " |    |    |\n"
    "###   |    |\n"
    "=============\n"
    " A    B    C\n"
    "\n";

const std::string three_disks_on_a =
    "   |        |        |\n"
    "  ###       |        |\n"
    " #####      |        |\n"
    "#######     |        |\n"
    "=========================\n"
    "   A        B        C\n"
    "\n";

const std::string three_disks_after_ac =
    "   |        |        |\n"
    "   |        |        |\n"
    " #####      |        |\n"
    "#######     |       ###\n"
    "=========================\n"
    "   A        B        C\n"
    "\n";

const std::string no_move =
    "That is no move: type two peg letters such as AC, ? for a hint or q to "
    "give up.\n";

// The end of the dialogue: a count of 0 (or the end of the input).
const std::string the_end = banner + prompt + "\n";

std::string plays(int count, const std::string& answers) {
  return run_hanoi(std::to_string(count) + "\n" + answers,
                   {.arguments = {"--play"}, .time_limit = 20s})
      .out;
}

// A whole transcript, byte for byte: a move, a hint, a detour.
TEST(Play, OneDiskWithAHintAndADetour) {
  const outcome result =
      run_hanoi("1\nab\n?\nbc\n0\n", {.arguments = {"--play"}});
  EXPECT_EQ(result.out,
            banner + prompt + introduction + one_disk_on_a + "Move 1: " +
                " |    |    |\n |   ###   |\n=============\n A    B    C\n\n" +
                "Move 2: Hint: B to C (1 move to go)\n" + "Move 2: " +
                " |    |    |\n |    |   ###\n=============\n A    B    C\n\n" +
                "Solved in 2 moves; the fewest is 1.\n" + the_end);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(exited_with(result, 0));
}

struct line_case {
  const char* name;
  std::string lines;     // typed at the first move question of 3 disks
  std::string response;  // what follows "Move 1: ", up to the give-up line
  int moves;             // the moves made when q comes
};

const line_case line_cases[] = {
    // Every form of a move.
    {"TwoLetters", "AC", three_disks_after_ac + "Move 2: ", 1},
    {"LowerCase", "ac", three_disks_after_ac + "Move 2: ", 1},
    {"MixedCase", "aC", three_disks_after_ac + "Move 2: ", 1},
    {"BlanksAndTabs", " \ta \t c \t", three_disks_after_ac + "Move 2: ", 1},
    {"AsTheSolverWritesIt", "A to C", three_disks_after_ac + "Move 2: ", 1},
    {"ToInAnyCase", "a TO c", three_disks_after_ac + "Move 2: ", 1},
    {"ToWithoutBlanks", "AtoC", three_disks_after_ac + "Move 2: ", 1},
    {"ToWithAnotherSecondLetter", "AtxC", no_move + "Move 1: ", 0},
    {"ToWithAnotherFirstLetter", "AxoC", no_move + "Move 1: ", 0},
    // Line ends: a lone CR, CR LF, and an LF after a CR is no empty line.
    {"LoneCarriageReturn", "AC\rCA",
     three_disks_after_ac + "Move 2: " + three_disks_on_a + "Move 3: ", 2},
    {"CarriageReturnLineFeed", "AC\r\n?",
     three_disks_after_ac + "Move 2: Hint: A to B (6 moves to go)\nMove 2: ",
     1},
    // Empty lines are skipped without the question again.
    {"EmptyLines", "\n \n\t\n\r\nAC", three_disks_after_ac + "Move 2: ", 1},
    // The rules, in their order.
    {"SamePeg", "AA", "A disk must go to another peg.\nMove 1: ", 0},
    {"SameEmptyPeg", "bb", "A disk must go to another peg.\nMove 1: ", 0},
    {"EmptyPeg", "ba", "There is no disk on B.\nMove 1: ", 0},
    {"LargerOnSmaller", "AC\nAC",
     three_disks_after_ac + "Move 2: Disk 2 cannot go on disk 1.\nMove 2: ", 1},
    // A hint from the start, and after a detour.
    {"Hint", "?", "Hint: A to C (7 moves to go)\nMove 1: ", 0},
    {"HintAfterADetour", "AB\n?",
     std::string("   |        |        |\n   |        |        |\n") +
         " #####      |        |\n#######    ###       |\n" +
         "=========================\n   A        B        C\n\n" +
         "Move 2: Hint: B to C (7 moves to go)\nMove 2: ",
     1},
    // What is no move: other letters, too much, controls that stay.
    {"OtherPeg", "AD", no_move + "Move 1: ", 0},
    // The solver's form with what is no peg, or no " to ".
    {"SolversFormToNoPeg", "A to X", no_move + "Move 1: ", 0},
    {"SolversFormFromNoPeg", "X to A", no_move + "Move 1: ", 0},
    {"SolversFormToTheFourthPeg", "A to D", no_move + "Move 1: ", 0},
    {"SolversFormWithAnotherBlank", "A toxC", no_move + "Move 1: ", 0},
    {"OneLetter", "A", no_move + "Move 1: ", 0},
    {"ThreeLetters", "ABC", no_move + "Move 1: ", 0},
    {"MoveThenMore", "AC?", no_move + "Move 1: ", 0},
    {"VerticalTab", "A\vC", no_move + "Move 1: ", 0},
    {"Nul", std::string("A\0C", 3), no_move + "Move 1: ", 0},
    {"TwoQuestionMarks", "??", no_move + "Move 1: ", 0},
    {"OneMegabyteLine", "AC" + std::string(1 << 20, 'x'),
     no_move + "Move 1: ", 0},
    {"OneMegabyteOfBlanks", std::string(1 << 20, ' ') + "AC",
     three_disks_after_ac + "Move 2: ", 1},
};

class MoveLines : public testing::TestWithParam<line_case> {};

TEST_P(MoveLines, GiveWhatTheySay) {
  const line_case& c = GetParam();
  const std::string given_up = "Given up after " + std::to_string(c.moves) +
                               (c.moves == 1 ? " move.\n" : " moves.\n");
  EXPECT_EQ(plays(3, c.lines + "\nq\n0\n"),
            banner + prompt + introduction + three_disks_on_a +
                "Move 1: " + c.response + given_up + the_end);
}

INSTANTIATE_TEST_SUITE_P(Play, MoveLines, testing::ValuesIn(line_cases),
                         hanoi_test::row_name{});

// A move line that two reads bring, each a record of a packet socket: the
// solver's own line whole in one of them, and more of the line before or
// after it.
struct cut_case {
  const char* name;
  std::vector<std::string> reads;  // the first move line, read by read
  std::string response;            // what follows "Move 1: "
};

const cut_case cut_cases[] = {
    {"SolversLineThenMore", {"A to C", "x\n"}, no_move + "Move 1: "},
    {"SolversLineThenBlanks",
     {"A to C", " \t\n"},
     three_disks_after_ac + "Move 2: "},
    {"SolversLineThenItsEnd",
     {"A to C", "\n"},
     three_disks_after_ac + "Move 2: "},
    {"CutInsideIt", {"A to", " C\n"}, three_disks_after_ac + "Move 2: "},
    {"MoreThenTheSolversLine", {"x", "A to C\n"}, no_move + "Move 1: "},
};

class CutLines : public testing::TestWithParam<cut_case> {};

TEST_P(CutLines, ReadAsOne) {
  const cut_case& c = GetParam();
  const hanoi_test::child_options options{
      .input = input_from::packets, .arguments = {"--play"}, .time_limit = 20s};
  if (const std::string missing = hanoi_test::missing_for(options);
      !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  child hanoi(options);
  hanoi.send("3\n");
  const std::size_t seen = hanoi.read_until("Move 1: ");
  for (const std::string& read : c.reads) {
    hanoi.send(read);
  }
  hanoi.send("q\n");
  hanoi.send("0\n");
  const outcome result = hanoi.finish();
  EXPECT_TRUE(result.out.substr(seen).starts_with(c.response))
      << result.out.substr(seen);
  EXPECT_TRUE(exited_with(result, 0));
}

INSTANTIATE_TEST_SUITE_P(Play, CutLines, testing::ValuesIn(cut_cases),
                         hanoi_test::row_name{});

struct game_case {
  const char* name;
  std::string answers;     // after the count's line
  std::string last_lines;  // the end of the output
};

const game_case game_cases[] = {
    {"Fewest", "AB\nAC\nBC\n0\n",
     "Solved in 3 moves, the fewest there are.\n" + the_end},
    {"WithADetour", "AC\nCB\nAC\nBC\n0\n",
     "Solved in 4 moves; the fewest is 3.\n" + the_end},
    {"GivenUpAtOnce", "Q\n0\n", "Move 1: Given up after 0 moves.\n" + the_end},
    // The end of the input at the move question ends the program.
    {"EndOfInput", "AB\n", "Move 2: \n"},
    // A last line cut short by the end of the input is read.
    {"LastLineCutShort", "AB\nAC\nBC",
     "Solved in 3 moves, the fewest there are.\n" + the_end},
};

class Games : public testing::TestWithParam<game_case> {};

TEST_P(Games, EndAsTheySay) {
  const game_case& c = GetParam();
  const std::string out = plays(2, c.answers);
  EXPECT_TRUE(out.ends_with(c.last_lines)) << out;
}

INSTANTIATE_TEST_SUITE_P(Play, Games, testing::ValuesIn(game_cases),
                         hanoi_test::row_name{});

// The pegs of a game as the test keeps them: each peg's disks from the
// bottom.
using stacks = std::array<std::vector<int>, 3>;

// The picture of `pegs`, drawn the plain way: count + 1 rows, each peg a
// field 2 count + 1 wide, two blanks apart, disk k 2k + 1 '#' in the
// middle of its field and '|' where there is none; no blanks at the end of
// a row; the base, the labels and an empty line.
std::string model_picture(const stacks& pegs, int count) {
  const auto n = static_cast<std::size_t>(count);
  std::string picture;
  for (std::size_t height = n + 1; height >= 1; --height) {
    std::string row;
    for (const std::vector<int>& stack : pegs) {
      if (!row.empty()) {
        row += "  ";
      }
      if (height <= stack.size()) {
        const auto disk = static_cast<std::size_t>(stack[height - 1]);
        row += std::string(n - disk, ' ') + std::string(2 * disk + 1, '#') +
               std::string(n - disk, ' ');
      } else {
        row += std::string(n, ' ') + '|' + std::string(n, ' ');
      }
    }
    row.erase(row.find_last_not_of(' ') + 1);
    picture += row + "\n";
  }
  picture += std::string(6 * n + 7, '=') + "\n";
  picture += std::string(n, ' ') + 'A' + std::string(2 * n + 2, ' ') + 'B' +
             std::string(2 * n + 2, ' ') + "C\n\n";
  return picture;
}

struct random_game_case {
  const char* name;
  int count;
  int moves;
  unsigned seed;
};

const random_game_case random_game_cases[] = {
    {"SevenDisks", 7, 300, 7},
    {"TwelveDisks", 12, 300, 12},
};

class RandomGames : public testing::TestWithParam<random_game_case> {};

// Moves chosen at random among the legal ones, off the solver's path, that
// never finish the game: after each, the picture is the model's.
TEST_P(RandomGames, DrawEveryPictureAsTheModel) {
  const random_game_case& c = GetParam();
  stacks pegs;
  for (int disk = c.count; disk >= 1; --disk) {
    pegs[0].push_back(disk);
  }
  std::mt19937 random(c.seed);
  std::string lines;
  std::vector<std::string> pictures = {model_picture(pegs, c.count)};
  for (int k = 1; k <= c.moves; ++k) {
    std::vector<std::pair<std::size_t, std::size_t>> legal;
    for (std::size_t from = 0; from < 3; ++from) {
      for (std::size_t to = 0; to < 3; ++to) {
        const bool finishes =
            to == 2 && pegs[2].size() + 1 == static_cast<std::size_t>(c.count);
        if (from != to && !pegs[from].empty() && !finishes &&
            (pegs[to].empty() || pegs[to].back() > pegs[from].back())) {
          legal.emplace_back(from, to);
        }
      }
    }
    const auto [from, to] = legal[random() % legal.size()];
    pegs[to].push_back(pegs[from].back());
    pegs[from].pop_back();
    lines += {static_cast<char>('A' + from), static_cast<char>('A' + to), '\n'};
    pictures.push_back(model_picture(pegs, c.count));
  }
  const std::string out = plays(c.count, lines + "q\n0\n");
  std::size_t at = (banner + prompt + introduction).size();
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    ASSERT_EQ(out.substr(at, pictures[k].size()), pictures[k])
        << "after move " << k;
    at += pictures[k].size();
    const std::string question = "Move " + std::to_string(k + 1) + ": ";
    ASSERT_EQ(out.substr(at, question.size()), question);
    at += question.size();
  }
  EXPECT_EQ(out.substr(at), "Given up after " + std::to_string(c.moves) +
                                " moves.\n" + the_end);
}

INSTANTIATE_TEST_SUITE_P(Play, RandomGames,
                         testing::ValuesIn(random_game_cases),
                         hanoi_test::row_name{});

// `3 AC` plays AC at once, as `2 1` is two answers to the solver; `3abc`
// makes abc the first move line.
TEST(Play, TheRestOfTheCountsLineIsTheFirstMoveLine) {
  const outcome result =
      run_hanoi("3 AC\nq\n3abc\nq\n0\n", {.arguments = {"--play"}});
  EXPECT_EQ(result.out, banner + prompt + introduction + three_disks_on_a +
                            "Move 1: " + three_disks_after_ac +
                            "Move 2: Given up after 1 move.\n" + banner +
                            prompt + introduction + three_disks_on_a +
                            "Move 1: " + no_move +
                            "Move 1: Given up after 0 moves.\n" + the_end);
}

// The limits the texts write out are the ones the program keeps: the most
// disks played, and the most drawn.
TEST(Play, TheTextsSayTheLimitsKept) {
  const std::string most = std::to_string(hanoi::most_played);
  EXPECT_NE(run_hanoi("", {.arguments = {"--help"}})
                .out.find("with hints (" + most + " disks or fewer)\n"),
            std::string::npos);
  EXPECT_EQ(run_hanoi(std::to_string(hanoi::most_played + 1) + "\n0\n",
                      {.arguments = {"--play"}})
                .out,
            banner + prompt + "That is too many disks to play: the most is " +
                most + ".\n" + prompt + "\n");
  const std::string drawn = std::to_string(hanoi::most_drawn);
  EXPECT_NE(hanoi::not_drawn.find(" " + drawn + " disks or fewer."),
            std::string::npos);
  EXPECT_NE(run_hanoi("", {.arguments = {"--help"}})
                .out.find("every move (" + drawn + " disks or fewer)\n"),
            std::string::npos);
}

// The count question: the solver's own reading and hints, and a limit of
// its own.
TEST(Play, TheCountQuestionHasItsLimits) {
  const std::string too_many =
      "That is too many disks to play: the most is 64.\n";
  EXPECT_EQ(run_hanoi("65 more\n0\n", {.arguments = {"--play"}}).out,
            banner + prompt + too_many + prompt + "\n");
  EXPECT_EQ(run_hanoi("2147483647\n-1\n", {.arguments = {"--play"}}).out,
            banner + prompt + too_many + prompt + "\n");
  // However large: the play limit is the one that counts.
  EXPECT_EQ(run_hanoi("2147483648\n99999999999999999999\n-99999999999\n",
                      {.arguments = {"--play"}})
                .out,
            banner + prompt + too_many + prompt + too_many + prompt + "\n");
  EXPECT_EQ(run_hanoi("", {.arguments = {"--play"}}).out,
            banner + prompt + "\n");
  // 64 is played, undrawn, and its numbers are exact.
  const std::string out = plays(64, "?\nAB\nq\n0\n");
  EXPECT_NE(out.find("The pegs are drawn only for 12 disks or fewer.\nMove 1: "
                     "Hint: A to B (18446744073709551615 moves to go)\n"
                     "Move 1: Move 2: Given up after 1 move.\n"),
            std::string::npos)
      << out;
  // 13 is not drawn either; 12 is.
  EXPECT_NE(plays(13, "q\n0\n").find("fewer.\nMove 1: Given up"),
            std::string::npos);
  const std::string twelve = plays(12, "q\n0\n");
  EXPECT_EQ(twelve.find("fewer."), std::string::npos);
  // The widest base there is: 79 columns.
  EXPECT_NE(twelve.find(std::string(79, '=').append("\n")), std::string::npos);
}

// The solver's move list for n disks, piped in after n, is the fewest.
TEST(Play, ChecksTheSolversOwnMoveLists) {
  for (int count = 1; count <= 12; ++count) {
    std::string lines;
    hanoi_test::recursive_moves('A', 'C', 'B', count, lines);
    const std::string out = plays(count, lines + "0\n");
    const std::string solved =
        "Solved in " + std::to_string((1U << count) - 1) +
        (count == 1 ? " move" : " moves") + ", the fewest there are.\n";
    EXPECT_TRUE(out.ends_with(solved + the_end)) << count << " disks";
    // Each question's number, counted up once a move, in order.
    std::size_t at = 0;
    for (unsigned k = 1; k < (1U << count); ++k) {
      at = out.find("Move " + std::to_string(k) + ": ", at);
      ASSERT_NE(at, std::string::npos) << count << " disks, move " << k;
    }
  }
}

// On a terminal each question shows before anything is typed.
TEST(Play, QuestionsAreOnTheTerminalBeforeAnyInput) {
  child hanoi({.output = output_to::terminal,
               .arguments = {"--play"},
               .time_limit = 20s});
  std::size_t seen = hanoi.read_until(prompt);
  hanoi.send("1\n");
  seen = hanoi.read_until("Move 1: ", seen);
  EXPECT_EQ(hanoi.out().substr(seen), "");
  // A CR alone ends the line at once, as Enter in raw mode does.
  hanoi.send("?\r");
  seen = hanoi.read_until("Hint: A to C (1 move to go)\r\nMove 1: ", seen);
  EXPECT_EQ(hanoi.out().substr(seen), "");
  hanoi.send("AC\n");
  hanoi.read_until("Solved in 1 move, the fewest there are.\r\n", seen);
  hanoi.read_until(prompt, seen);
  hanoi.send("0\n");
  EXPECT_TRUE(exited_with(hanoi.finish(), 0));
}

// A failed read at the move question ends the program as at the count
// question.
TEST(Play, AFailedReadAtTheMoveQuestionEndsTheProgram) {
  if (!hanoi_test::hung_up_terminal_fails()) {
    GTEST_SKIP() << "a hung-up terminal reads as the end here";
  }
  // After a whole move line, and in the middle of one: that move is not
  // made.
  for (const auto& [typed, end] :
       {std::pair<std::string, std::string>{"2\nAB\n", "Move 2: "},
        std::pair<std::string, std::string>{"2\nAB",
                                            "A      B      C\n\nMove 1: "}}) {
    const outcome result = run_hanoi("", {.input = input_from::hung_up_terminal,
                                          .arguments = {"--play"},
                                          .terminal_text = typed});
    EXPECT_EQ(result.err,
              "hanoi: cannot read standard input: Input/output error\n");
    EXPECT_TRUE(exited_with(result, 1));
    EXPECT_TRUE(result.out.ends_with(end)) << result.out;
  }
}

// What the dialogue did not take is left for the next reader of the file,
// at either question.
TEST(Play, LeavesUnreadInputInTheFile) {
  for (const auto& [content, end] :
       {std::pair<std::string, off_t>{"1\nAC\n0\nrest", 6},
        std::pair<std::string, off_t>{"1\nAB\n", 5}}) {
    const int file = hanoi_test::memory_file(content);
    const outcome result = run_hanoi("", {.input = input_from::file,
                                          .input_file = file,
                                          .arguments = {"--play"}});
    EXPECT_TRUE(exited_with(result, 0));
    EXPECT_EQ(::lseek(file, 0, SEEK_CUR), end) << content;
    ::close(file);
  }
}

struct play_arguments_case {
  const char* name;
  std::vector<std::string> arguments;
};

const play_arguments_case play_arguments_cases[] = {
    {"DrawThenPlay", {"--draw", "--play"}},
    {"PlayThenDraw", {"--play", "--draw"}},
    {"PlayThenEndOfOptions", {"--play", "--"}},
};

class PlayArguments : public testing::TestWithParam<play_arguments_case> {};

// However --play is given, beside --draw or before "--", the game starts.
TEST_P(PlayArguments, StartTheGame) {
  const std::string answers = "1\nAC\n0\n";
  const outcome played = run_hanoi(answers, {.arguments = {"--play"}});
  const outcome result =
      run_hanoi(answers, {.arguments = GetParam().arguments});
  EXPECT_NE(played.out.find("Solved in 1 move"), std::string::npos);
  EXPECT_EQ(result.out, played.out);
  EXPECT_TRUE(exited_with(result, 0));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, PlayArguments,
                         testing::ValuesIn(play_arguments_cases),
                         hanoi_test::row_name{});

}  // namespace
