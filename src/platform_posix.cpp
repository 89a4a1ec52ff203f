// The platform interface (platform.h) on POSIX systems: Linux, macOS, the
// BSDs.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>

#include "platform.h"

namespace hanoi::platform {
namespace {

// select(2) rather than poll(2): every POSIX system supports it for
// terminals, pipes, sockets and files alike, where macOS's poll(2) reports
// POLLNVAL at once for a terminal, which would turn the wait into a spin.
// A descriptor that fails or ends while it is waited on counts as ready,
// and the next read or write reports what happened.
int wait_for(int fd, bool output) {
  // An fd_set holds the descriptors below FD_SETSIZE alone.
  if (fd < 0 || fd >= FD_SETSIZE) {
    return EBADF;
  }
  for (;;) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(fd, &ready);
    fd_set* const readable = output ? nullptr : &ready;
    fd_set* const writable = output ? &ready : nullptr;
    if (::select(fd + 1, readable, writable, nullptr, nullptr) >= 0) {
      return 0;
    }
    // A signal ends the wait early on every system, SA_RESTART or not;
    // one that ends the program ends it here (a non-blocking terminal
    // whose output is stopped waits here for room).
    if (errno != EINTR) {
      return errno;
    }
    end_if_signalled();
  }
}

}  // namespace

std::ptrdiff_t read_some(int fd, char* into, std::size_t size) {
  return ::read(fd, into, size);
}

int last_error() { return errno; }

bool interrupted(int error) { return error == EINTR; }

// EWOULDBLOCK is EAGAIN on Linux, but not on every system.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

bool terminal_gone(int error) { return error == EIO; }

int wait_for_input(int fd) { return wait_for(fd, false); }

int wait_for_output(int fd) { return wait_for(fd, true); }

const char* error_text(int error) { return std::strerror(error); }

bool same_file_or_pipe(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0) {
    return false;
  }
  const bool files = S_ISREG(first.st_mode) && S_ISREG(second.st_mode);
  const bool pipes = S_ISFIFO(first.st_mode) && S_ISFIFO(second.st_mode);
  return (files || pipes) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool write_console(int /*fd*/, std::string_view /*text*/) { return false; }

void give_back(int fd, std::size_t unread) {
  if (unread > 0) {
    // Relative to where the input stands, so that an input handed over at
    // any offset is counted from there. Where it cannot seek, lseek(2)
    // fails with ESPIPE and changes nothing, which is all there is to do.
    (void)::lseek(fd, -static_cast<off_t>(unread), SEEK_CUR);
  }
}

namespace {

// The signals an animation notes; the first five end or stop it, and are
// left alone where they were ignored when it began.
constexpr std::array<int, 7> noted_signals{SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                           SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t ignorable_signals = 5;

// What take_terminal changed, to be put back once.
struct taken_terminal {
  bool taken = false;
  bool keys = false;
  termios found{};  // standard input's modes as they were
  termios set{};    // the modes of the animation
  // Taken again after a stop of its own, whose modes it put back: those
  // found before it are still the ones to put back.
  bool keep_found = false;
  // The modes as last read. (Read here rather than into a local: gcc 12
  // then warns of a dangling pointer to that local, wrongly.)
  termios read{};
  std::array<char, most_screen_restore> screen{};
  std::size_t screen_size = 0;
  std::array<struct sigaction, noted_signals.size()> old_actions{};
  std::array<bool, noted_signals.size()> handled{};
};
taken_terminal terminal;

// The handlers write the signal's number to this pipe, which wait_until
// waits on with the keys: nothing else is safe in a handler, and a signal
// that comes just before the wait is not missed.
std::array<int, 2> signal_pipe{-1, -1};

// The first signal noted that ends the program, 0 until one comes:
// end_if_signalled looks here, leaving the pipe, and the stops and resizes
// in it, to the next wait. Once one is noted the program ends by it, at a
// wait or when the terminal is put back, so it is never cleared.
volatile std::sig_atomic_t ending_signal = 0;

bool ends_the_program(int signal_number) {
  return signal_number == SIGINT || signal_number == SIGTERM ||
         signal_number == SIGHUP || signal_number == SIGQUIT;
}

void note_signal(int signal_number) {
  const int saved = errno;
  if (ending_signal == 0 && ends_the_program(signal_number)) {
    ending_signal = signal_number;
  }
  const auto byte = static_cast<unsigned char>(signal_number);
  // A full pipe has the signal noted already.
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
  errno = saved;
}

// Returns 0, or the errno value of the failure.
int open_signal_pipe() {
  if (signal_pipe[0] >= 0) {
    return 0;
  }
  if (::pipe(signal_pipe.data()) != 0) {
    return errno;
  }
  for (const int fd : signal_pipe) {
    (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  return 0;
}

void note_signals() {
  for (std::size_t i = 0; i < noted_signals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = note_signal;
    // sigemptyset and sigaddset may be macros (as on macOS), so they are
    // called without the :: that a macro cannot take.
    sigemptyset(&action.sa_mask);
    struct sigaction& old = terminal.old_actions[i];
    (void)::sigaction(noted_signals[i], nullptr, &old);
    terminal.handled[i] = i >= ignorable_signals || old.sa_handler != SIG_IGN;
    if (terminal.handled[i]) {
      (void)::sigaction(noted_signals[i], &action, nullptr);
    }
  }
}

void unnote_signals() {
  for (std::size_t i = 0; i < noted_signals.size(); ++i) {
    if (terminal.handled[i]) {
      (void)::sigaction(noted_signals[i], &terminal.old_actions[i], nullptr);
      terminal.handled[i] = false;
    }
  }
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Reads standard input's modes (those to put back) and sets the
// animation's. After a SIGSTOP from outside the modes read are the ones to
// put back, unless they are the animation's own, left by that stop, which
// nobody restored: then those found at first still are. After a stop of
// its own, those found before it are: going on in the background (bg), it
// would read the modes of the shell's own line editing.
void set_key_mode() {
  termios& now = terminal.read;
  if (::tcgetattr(standard_input, &now) != 0) {
    return;
  }
  if (!terminal.keep_found &&
      (!terminal.taken || !same_modes(now, terminal.set))) {
    terminal.found = now;
  }
  terminal.set = terminal.found;
  terminal.set.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  terminal.set.c_cc[VMIN] = 1;
  terminal.set.c_cc[VTIME] = 0;
  (void)::tcsetattr(standard_input, TCSANOW, &terminal.set);
}

// Writes what set_screen_restore was given: the screen left, the cursor
// shown. A failure here has nobody left to tell.
void leave_screen() {
  if (terminal.screen_size > 0) {
    [[maybe_unused]] const ssize_t written =
        ::write(standard_output, terminal.screen.data(), terminal.screen_size);
  }
}

// Starts the terminal's output again where Ctrl-S (or a tcflow of anyone's)
// has stopped it, which would hold the leaving write up for as long as
// nobody types Ctrl-Q, or until a second signal cut it short, leaving the
// alternate screen and the mouse's reports on. Linux's TCOON restarts only
// what a TCOOFF stopped: after a TCOOFF of its own it restarts the output
// whatever stopped it, as TCOON alone does elsewhere. (Standard output is
// a terminal: take_terminal is called only where can_animate says so.)
void restart_output() {
  (void)::tcflow(standard_output, TCOOFF);
  (void)::tcflow(standard_output, TCOON);
}

// Puts back what take_terminal and set_screen_restore changed, as
// restore_terminal does, but leaves what the handlers noted in the pipe.
// Returns false where the terminal was not taken.
bool put_terminal_back() {
  if (!terminal.taken) {
    return false;
  }
  terminal.taken = false;
  // The modes first, so that whoever sees the screen put back finds them
  // put back too. A failure here has nobody left to tell.
  if (terminal.keys) {
    (void)::tcsetattr(standard_input, TCSAFLUSH, &terminal.found);
  }
  if (terminal.screen_size > 0) {
    restart_output();
  }
  leave_screen();
  unnote_signals();
  return true;
}

// Ends the program by `signal_number`, as if it had never been caught.
[[noreturn]] void die_by(int signal_number) {
  (void)put_terminal_back();
  (void)::signal(signal_number, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  (void)::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  (void)::raise(signal_number);
  // Where the signal did not end it after all, the status a shell gives.
  constexpr int killed_status = 128;
  std::_Exit(killed_status + signal_number);
}

// Stops the program as SIGTSTP would have, the terminal put back first,
// and takes the terminal again once it goes on.
void stop_here() {
  const bool keys = terminal.keys;
  (void)put_terminal_back();
  (void)::signal(SIGTSTP, SIG_DFL);
  (void)::raise(SIGTSTP);
  terminal.keep_found = true;
  (void)take_terminal(keys);
  terminal.keep_found = false;
}

// True when wait_until can wait on `fd`: with poll(2), a descriptor of any
// number, however many were left open by whoever started the program; on
// macOS, whose poll(2) reports POLLNVAL at once for a terminal, with
// select(2), whose fd_set holds the descriptors below FD_SETSIZE alone.
bool can_wait_on(int fd) {
#if defined(__APPLE__)
  return fd < FD_SETSIZE;
#else
  (void)fd;
  return true;
#endif
}

// What the handlers noted in the pipe and nobody has read yet: the first
// signal that ends the program (0 for none), and whether a stop, a
// continue or a resize came. Reads the pipe until it is empty.
struct signals_noted {
  int ending = 0;
  bool stop = false;
  bool resumed = false;
  bool resized = false;
};

signals_noted read_noted_signals() {
  constexpr std::size_t most_noted = 64;
  std::array<unsigned char, most_noted> noted{};
  signals_noted found;
  ssize_t got = 0;
  while ((got = ::read(signal_pipe[0], noted.data(), noted.size())) > 0) {
    for (ssize_t i = 0; i < got; ++i) {
      const int signal_number = noted[static_cast<std::size_t>(i)];
      if (signal_number == SIGTSTP) {
        found.stop = true;
      } else if (signal_number == SIGCONT) {
        found.resumed = true;
      } else if (signal_number == SIGWINCH) {
        found.resized = true;
      } else if (found.ending == 0) {
        found.ending = signal_number;
      }
    }
  }
  return found;
}

// Acts on the signals noted and not yet read once their handlers are
// gone, which no wait will read now (one that came after the last wait,
// or while the terminal was being put back), and leaves the pipe empty for
// the next animation: one that ends the program ends it, a stop stops it
// (the terminal is put back already), and SIGCONT and SIGWINCH, which
// change nothing now, are dropped.
void take_signals_left() {
  const signals_noted noted = read_noted_signals();
  if (noted.ending != 0) {
    die_by(noted.ending);
  }
  if (noted.stop) {
    (void)::raise(SIGTSTP);
  }
}

}  // namespace

bool can_animate() {
  // An empty TERM is no type, as unset.
  const char* const term = std::getenv("TERM");
  return ::isatty(standard_output) == 1 && term != nullptr && *term != '\0' &&
         std::string_view(term) != "dumb";
}

bool keys_can_be_read() { return ::isatty(standard_input) == 1; }

terminal_size size_of_terminal() {
  winsize size{};
  if (::ioctl(standard_output, TIOCGWINSZ, &size) != 0) {
    return {};
  }
  return {size.ws_col, size.ws_row};
}

std::int64_t monotonic_now() {
  timespec now{};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);
  constexpr std::int64_t nanoseconds = 1'000'000'000;
  return static_cast<std::int64_t>(now.tv_sec) * nanoseconds + now.tv_nsec;
}

int take_terminal(bool keys) {
  if (const int error = open_signal_pipe(); error != 0) {
    return error;
  }
  if (!can_wait_on(signal_pipe[0])) {
    return EMFILE;
  }
  terminal.keys = keys;
  if (keys) {
    set_key_mode();
  }
  note_signals();
  terminal.taken = true;
  return 0;
}

void set_screen_restore(std::string_view sequences) {
  const std::size_t size = std::min(sequences.size(), terminal.screen.size());
  if (size > 0) {
    std::memcpy(terminal.screen.data(), sequences.data(), size);
  }
  terminal.screen_size = size;
}

void restore_terminal() {
  if (put_terminal_back()) {
    take_signals_left();
  }
}

void end_if_signalled() {
  if (terminal.taken && ending_signal != 0) {
    die_by(ending_signal);
  }
}

std::ptrdiff_t read_keys(char* into, std::size_t size) {
  return ::read(standard_input, into, size);
}

namespace {

// How long there is until `deadline`, rounded up to the microsecond, so
// that the wait never ends just short of it and goes round again without
// waiting.
timeval time_until(std::int64_t deadline) {
  constexpr std::int64_t nanoseconds_a_microsecond = 1'000;
  constexpr std::int64_t microseconds_a_second = 1'000'000;
  const std::int64_t left = deadline - monotonic_now();
  const std::int64_t microseconds =
      left <= 0
          ? 0
          : (left + nanoseconds_a_microsecond - 1) / nanoseconds_a_microsecond;
  timeval timeout{};
  timeout.tv_sec = static_cast<time_t>(microseconds / microseconds_a_second);
  timeout.tv_usec =
      static_cast<suseconds_t>(microseconds % microseconds_a_second);
  return timeout;
}

// Acts on the signals noted in the pipe: one that ends the program ends it;
// a stop stops it. Returns what the caller is to be told, or nothing.
std::optional<wake> take_noted_signals() {
  const signals_noted noted = read_noted_signals();
  if (noted.ending != 0) {
    die_by(noted.ending);
  }
  if (noted.stop) {
    stop_here();
    return wake::resumed;
  }
  if (noted.resumed) {
    // Going on after a stop of nobody's making here (SIGSTOP): the screen
    // was never left, and the caller enters it again. A terminal saves the
    // cursor at each entering, so a second one, made on the alternate
    // screen, would put the cursor back there on leaving: it is left first.
    leave_screen();
    if (terminal.keys) {
      set_key_mode();
    }
    return wake::resumed;
  }
  if (noted.resized) {
    return wake::resized;
  }
  return std::nullopt;
}

#if defined(__APPLE__)

// select(2) there (see can_wait_on). The fd_set macros, each in a function
// of its own: they expand into more than they say.
void watch(fd_set& set, int fd) { FD_SET(fd, &set); }
bool is_ready(const fd_set& set, int fd) { return FD_ISSET(fd, &set); }

// Waits until `deadline` (with none, for as long as it takes), the signal
// pipe or, when keys were taken, standard input is ready; returns how many
// are ready, and which in `signals` and `keys`.
int wait_for_signals_or_keys(std::optional<std::int64_t> deadline,
                             bool& signals, bool& keys) {
  timeval timeout{};
  if (deadline) {
    timeout = time_until(*deadline);
  }
  fd_set ready;
  FD_ZERO(&ready);
  watch(ready, signal_pipe[0]);
  int last = signal_pipe[0];
  if (terminal.keys) {
    watch(ready, standard_input);
    last = std::max(last, standard_input);
  }
  const int count = ::select(last + 1, &ready, nullptr, nullptr,
                             deadline ? &timeout : nullptr);
  signals = count > 0 && is_ready(ready, signal_pipe[0]);
  keys = count > 0 && terminal.keys && is_ready(ready, standard_input);
  return count;
}

#else

// poll(2)'s time-out: the milliseconds until `deadline`, rounded up as
// time_until rounds, and at most what an int holds (24 days), after which
// the caller waits again.
int milliseconds_until(std::int64_t deadline) {
  const timeval left = time_until(deadline);
  constexpr std::int64_t milliseconds_a_second = 1'000;
  constexpr std::int64_t microseconds_a_millisecond = 1'000;
  const std::int64_t milliseconds =
      static_cast<std::int64_t>(left.tv_sec) * milliseconds_a_second +
      (left.tv_usec + microseconds_a_millisecond - 1) /
          microseconds_a_millisecond;
  return static_cast<int>(
      std::min<std::int64_t>(milliseconds, std::numeric_limits<int>::max()));
}

// Waits until `deadline` (with none, for as long as it takes), the signal
// pipe or, when keys were taken, standard input is ready; returns how many
// are ready, and which in `signals` and `keys`. A descriptor that has
// failed or ended counts as ready.
int wait_for_signals_or_keys(std::optional<std::int64_t> deadline,
                             bool& signals, bool& keys) {
  std::array<pollfd, 2> watched{};
  watched[0] = {signal_pipe[0], POLLIN, 0};
  watched[1] = {standard_input, POLLIN, 0};
  const nfds_t count = terminal.keys ? 2 : 1;
  constexpr int no_time_out = -1;
  const int ready =
      ::poll(watched.data(), count,
             deadline ? milliseconds_until(*deadline) : no_time_out);
  signals = ready > 0 && watched[0].revents != 0;
  keys = ready > 0 && terminal.keys && watched[1].revents != 0;
  return ready;
}

#endif

}  // namespace

wake wait_until(std::optional<std::int64_t> deadline) {
  for (;;) {
    bool signals = false;
    bool keys = false;
    const int count = wait_for_signals_or_keys(deadline, signals, keys);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return wake::failed;
    }
    if (count == 0) {
      // A time-out short of the deadline (the longest poll(2) takes) is
      // waited again.
      if (deadline && monotonic_now() < *deadline) {
        continue;
      }
      return wake::deadline;
    }
    if (!signals) {
      return wake::keys;
    }
    if (const std::optional<wake> woke = take_noted_signals()) {
      return *woke;
    }
    // Signals that change nothing here: a key may be ready all the same.
    if (keys) {
      return wake::keys;
    }
  }
}

}  // namespace hanoi::platform
