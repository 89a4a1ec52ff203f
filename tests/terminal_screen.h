// terminal_screen.h: for the tests of --animate and of the game in a
// pseudo-terminal: a model of the screen their output draws, and the start
// of a run.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child.h"
#include "dialogue_text.h"

namespace hanoi_test {

// What a terminal shows of the output, knowing only the sequences of the
// screen that stays in place: the ordinary screen as the text written on
// it, the alternate screen as rows, and whether the mouse is reported.
// Anything else is noted as a fault, and so is a mode of the mouse set
// otherwise than in its pair, in order, on the alternate screen.
class screen_model {
 public:
  void feed(std::string_view bytes) {
    for (const char c : bytes) {
      take(c);
    }
  }

  [[nodiscard]] bool alternate() const { return alternate_; }
  [[nodiscard]] bool cursor_shown() const { return cursor_shown_; }
  // Whether the terminal reports the mouse: each of its two modes (the
  // reports of the buttons, and their SGR form) turns it on.
  [[nodiscard]] bool mouse_reported() const {
    return buttons_reported_ || sgr_reports_;
  }
  // The ordinary screen's text, CR LF as LF.
  [[nodiscard]] const std::string& ordinary() const { return ordinary_; }
  // Sequences that are not the animation's, and line ends in a frame.
  [[nodiscard]] const std::vector<std::string>& faults() const {
    return faults_;
  }
  // Every row drawn on the alternate screen, in order: its number and its
  // text.
  struct drawn_row {
    int row;
    std::string text;
  };
  [[nodiscard]] const std::vector<drawn_row>& drawn() const { return drawn_; }
  // The alternate screen's row `row` (from 1) as it stands.
  [[nodiscard]] std::string row(int row) const {
    const auto at = static_cast<std::size_t>(row - 1);
    return at < rows_.size() ? rows_[at] : std::string();
  }
  // How many times the alternate screen was entered.
  [[nodiscard]] int entered() const { return entered_; }

 private:
  void take(char c) {
    if (!sequence_.empty()) {
      sequence_ += c;
      const auto byte = static_cast<unsigned char>(c);
      if (sequence_.size() > 2 && byte >= 0x40 && byte <= 0x7e) {
        act(sequence_.substr(2));
        sequence_.clear();
      }
      return;
    }
    if (c == '\x1b') {
      sequence_ = c;
      return;
    }
    if (!alternate_) {
      if (c != '\r') {
        ordinary_ += c;
      }
      return;
    }
    if (c == '\r' || c == '\n') {
      faults_.emplace_back("a line end in a frame");
      return;
    }
    std::string& line = line_of(cursor_row_);
    const auto column = static_cast<std::size_t>(cursor_column_ - 1);
    if (line.size() <= column) {
      line.resize(column + 1, ' ');
    }
    line[column] = c;
    ++cursor_column_;
    text_ += c;
  }

  void act(const std::string& sequence) {
    if (sequence == "?1049h") {
      alternate_ = true;
      ++entered_;
      rows_.clear();
    } else if (sequence == "?1049l") {
      alternate_ = false;
    } else if (sequence == "?25l") {
      cursor_shown_ = false;
    } else if (sequence == "?25h") {
      cursor_shown_ = true;
    } else if (sequence == "?1000h") {
      set_mouse_mode(buttons_reported_, true, !sgr_reports_);
    } else if (sequence == "?1006h") {
      set_mouse_mode(sgr_reports_, true, buttons_reported_);
    } else if (sequence == "?1006l") {
      set_mouse_mode(sgr_reports_, false, buttons_reported_);
    } else if (sequence == "?1000l") {
      set_mouse_mode(buttons_reported_, false, !sgr_reports_);
    } else if (sequence == "2J") {
      rows_.clear();
    } else if (sequence == "K") {
      std::string& line = line_of(cursor_row_);
      line.resize(
          std::min(line.size(), static_cast<std::size_t>(cursor_column_ - 1)));
      drawn_.push_back({cursor_row_, text_});
    } else if (sequence.size() >= 4 && sequence.ends_with(";1H")) {
      cursor_row_ = std::stoi(sequence);
      cursor_column_ = 1;
      text_.clear();
    } else {
      faults_.push_back("ESC [" + sequence);
    }
  }

  // Sets one of the mouse's modes to `on`. It is a fault off the alternate
  // screen, where the mode is as it is already, or out of its order: the
  // buttons' reports first on, their SGR form first off, so that
  // `in_order` is whether the other mode is as it should be by then.
  void set_mouse_mode(bool& mode, bool on, bool in_order) {
    if (!alternate_ || mode == on || !in_order) {
      faults_.emplace_back(
          std::string("the mouse's mode turned ") + (on ? "on" : "off") +
          (alternate_ ? " out of order" : " on the ordinary screen"));
    }
    mode = on;
  }

  std::string& line_of(int row) {
    const auto at = static_cast<std::size_t>(row - 1);
    if (rows_.size() <= at) {
      rows_.resize(at + 1);
    }
    return rows_[at];
  }

  bool alternate_ = false;
  bool cursor_shown_ = true;
  bool buttons_reported_ = false;
  bool sgr_reports_ = false;
  int entered_ = 0;
  std::string sequence_;
  std::string ordinary_;
  std::vector<std::string> rows_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  std::string text_;
  std::vector<drawn_row> drawn_;
  std::vector<std::string> faults_;
};

// A run of --animate in a pseudo-terminal of `columns` by `rows` that is
// its controlling terminal, with TERM set.
inline child_options animated(std::vector<std::string> arguments,
                              unsigned short columns = 80,
                              unsigned short rows = 24) {
  return {.output = output_to::terminal,
          .arguments = std::move(arguments),
          .terminal_columns = columns,
          .terminal_rows = rows,
          .controlling_terminal = true,
          .keep_terminal_side = true,
          .environment = {"TERM=xterm"},
          .time_limit = std::chrono::seconds(30)};
}

// Answers `count` at the first question, and reads until the first frame
// is there; returns where it ends in the output.
inline std::size_t start(child& hanoi, int count) {
  hanoi.read_until(prompt);
  hanoi.send(std::to_string(count) + "\n");
  return hanoi.read_until("\x1b[?1049h");
}

// `text` with its line ends as a terminal sends them: CR LF.
inline std::string as_sent(std::string text) {
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;
       at += 2) {
    text.replace(at, 1, "\r\n");
  }
  return text;
}

// What --draw writes for `count` disks and then the end.
inline std::string drawn(int count) {
  return run_hanoi(std::to_string(count) + "\n0\n", {.arguments = {"--draw"}})
      .out;
}

// Everything read so far, through the model.
inline screen_model screen_of(const child& hanoi) {
  screen_model model;
  model.feed(hanoi.out());
  return model;
}

}  // namespace hanoi_test
