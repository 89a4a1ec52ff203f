// game_timer: measures the game on the screen (hanoi --play --animate) of
// 3 disks, at the fastest pace, so that a key's frame is the only one, in
// a pseudo-terminal of 80 x 24 with TERM=xterm:
//   game_timer HANOI KEYS SECONDS
// - idle: once the first frame is drawn, the processor time the game
//   takes over SECONDS while it waits for a key with nothing moving (the
//   time it ran, from /proc/PID/schedstat in nanoseconds: the clock ticks
//   of /proc/PID/stat, 10 ms each, would round away a loop that wakes 60
//   times a second), its wake-ups (the times it gave up the processor, from
//   /proc/PID/status) and the bytes it wrote;
// - key to frame: KEYS keys in turn a (lift), ? (hint), a (set back),
//   each after a pause of a random part of a frame (so that the keys come
//   at every point between two frame deadlines) once the frame before has
//   come, timed from its write(2) on the master to the first bytes of the
//   frame that shows it; the best, the median and the worst.
// It reports the figures and judges none. It fails (status 1) where the
// game does not write what it should (the question, the first frame, the
// status line each key gives, q's verdict) within a few seconds; the game
// is killed then.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// How long anything that should come at once may take: far more than it
// does, however busy the machine.
constexpr milliseconds bound{5000};
// No bytes for this long after a frame: the frame is whole, and nothing
// else is coming (three frames at 60 a second).
constexpr milliseconds quiet{50};
constexpr nanoseconds frame{1'000'000'000 / 60};
constexpr std::string_view question = "initially on A? ";
// The status of a child that could not start the game, as a shell's.
constexpr int not_started = 127;

// The game, its terminal's master, and what it has written so far.
struct game {
  pid_t pid = -1;
  int master = -1;
  std::string output;
};

[[noreturn]] void fail(game& played, const char* why) {
  (void)std::fprintf(stderr, "game_timer: %s\n", why);
  if (played.pid > 0) {
    ::kill(played.pid, SIGKILL);
    ::waitpid(played.pid, nullptr, 0);
  }
  std::exit(1);
}

// Starts `hanoi` --play --animate on a new pseudo-terminal, its
// controlling terminal, standard error left as it is.
game start(const char* hanoi) {
  game played;
  played.master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (played.master < 0 || ::grantpt(played.master) != 0 ||
      ::unlockpt(played.master) != 0) {
    fail(played, "cannot make a pseudo-terminal");
  }
  const winsize size{24, 80, 0, 0};
  ::ioctl(played.master, TIOCSWINSZ, &size);
  const std::string slave = ::ptsname(played.master);
  played.pid = ::fork();
  if (played.pid < 0) {
    fail(played, "cannot fork");
  }
  if (played.pid == 0) {
    ::setsid();
    const int fd = ::open(slave.c_str(), O_RDWR);
    if (fd < 0) {
      ::_exit(not_started);
    }
    ::dup2(fd, STDIN_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    ::close(played.master);
    ::setenv("TERM", "xterm", 1);
    ::execl(hanoi, hanoi, "--play", "--animate", "--speed=1000000", nullptr);
    std::perror("game_timer: exec");
    ::_exit(not_started);
  }
  return played;
}

// Waits until the master has bytes, or `until` passes; false then. The
// end of the terminal counts as bytes (read(2) says which).
bool wait_for_bytes(const game& played, steady_clock::time_point until) {
  for (;;) {
    const auto left =
        std::chrono::ceil<milliseconds>(until - steady_clock::now());
    pollfd watched{played.master, POLLIN, 0};
    const int ready = ::poll(
        &watched, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready > 0) {
      return true;
    }
    if (ready == 0 || errno != EINTR) {
      return false;
    }
  }
}

// Reads what the master has; false at the end of the terminal.
bool read_some(game& played) {
  constexpr std::size_t block = 4096;
  std::array<char, block> buffer{};
  const ssize_t got = ::read(played.master, buffer.data(), buffer.size());
  if (got <= 0) {
    return false;
  }
  played.output.append(buffer.data(), static_cast<std::size_t>(got));
  return true;
}

// Reads until the output holds `wanted`, failing after `bound`.
void read_until(game& played, std::string_view wanted) {
  const auto until = steady_clock::now() + bound;
  while (played.output.find(wanted) == std::string::npos) {
    if (!wait_for_bytes(played, until) || !read_some(played)) {
      std::string why = "the game did not write \"";
      why += wanted;
      why += "\" in time";
      fail(played, why.c_str());
    }
  }
}

// Reads until nothing has come for `quiet`.
void read_until_quiet(game& played) {
  while (wait_for_bytes(played, steady_clock::now() + quiet)) {
    if (!read_some(played)) {
      fail(played, "the terminal ended during the game");
    }
  }
}

void put(game& played, std::string_view bytes) {
  if (::write(played.master, bytes.data(), bytes.size()) !=
      static_cast<ssize_t>(bytes.size())) {
    fail(played, "cannot write to the pseudo-terminal");
  }
}

// The nanoseconds `pid` has run, and the times it has given up the
// processor.
struct usage {
  std::int64_t ran = 0;
  std::int64_t switches = 0;
};

usage usage_of(game& played) {
  const std::string proc = "/proc/" + std::to_string(played.pid);
  usage used;
  std::ifstream schedstat(proc + "/schedstat");
  if (!(schedstat >> used.ran)) {
    fail(played, "cannot read the game's /proc/PID/schedstat");
  }
  std::ifstream status(proc + "/status");
  std::string line;
  constexpr std::string_view voluntary = "voluntary_ctxt_switches:";
  while (std::getline(status, line)) {
    if (line.starts_with(voluntary)) {
      used.switches = std::stoll(line.substr(voluntary.size()));
    }
  }
  return used;
}

void report_idle(game& played, std::chrono::seconds idle) {
  const usage before = usage_of(played);
  const std::size_t written = played.output.size();
  const auto until = steady_clock::now() + idle;
  while (wait_for_bytes(played, until)) {
    if (!read_some(played)) {
      fail(played, "the terminal ended while the game was idle");
    }
  }
  const usage after = usage_of(played);
  const std::chrono::duration<double, std::milli> ran =
      nanoseconds(after.ran - before.ran);
  constexpr double percent = 100;
  std::printf(
      "--play --animate, idle for %lld s: processor time %.3f ms, %.4f %% of "
      "one processor; %lld wake-ups, %zu bytes written (aim: 0)\n",
      static_cast<long long>(idle.count()), ran.count(), percent * (ran / idle),
      static_cast<long long>(after.switches - before.switches),
      played.output.size() - written);
  (void)std::fflush(stdout);
}

// A key, and what the status line of the frame that shows it says.
struct key_shown {
  char key;
  std::string_view shows;
};
constexpr std::array<key_shown, 3> keys{{
    {'a', "Move 1: A to ?\x1b[K"},
    {'?', "Move 1: Hint: A to C (7 moves to go)\x1b[K"},
    {'a', "Move 1:\x1b[K"},
}};

void report_key_to_frame(game& played, int count) {
  std::minstd_rand random(1);
  std::uniform_int_distribution<std::int64_t> part(0, frame.count() - 1);
  std::vector<double> took;
  for (int i = 0; i < count; ++i) {
    const key_shown& next = keys[static_cast<std::size_t>(i) % keys.size()];
    std::this_thread::sleep_for(nanoseconds(part(random)));
    played.output.clear();
    const auto typed = steady_clock::now();
    put(played, {&next.key, 1});
    if (!wait_for_bytes(played, typed + bound)) {
      fail(played, "no frame showed a key in time");
    }
    const auto shown = steady_clock::now();
    read_until_quiet(played);
    if (played.output.find(next.shows) == std::string::npos) {
      fail(played, "a frame did not show its key");
    }
    took.push_back(
        std::chrono::duration<double, std::milli>(shown - typed).count());
  }
  std::sort(took.begin(), took.end());
  const std::size_t n = took.size();
  const double median =
      n % 2 != 0 ? took[n / 2] : (took[n / 2 - 1] + took[n / 2]) / 2;
  std::printf(
      "--play --animate, key to frame over %zu keys: best %.2f ms, median "
      "%.2f ms, worst %.2f ms (aim: within one frame, 17 ms)\n",
      n, took.front(), median, took.back());
  (void)std::fflush(stdout);
}

// Gives up the game and ends the program, as a person would: q, then 0
// at the next question.
void finish(game& played) {
  played.output.clear();
  put(played, "q");
  read_until(played, "Given up after 0 moves.");
  read_until(played, question);
  put(played, "0\n");
  const auto until = steady_clock::now() + bound;
  while (wait_for_bytes(played, until) && read_some(played)) {
  }
  int status = 0;
  while (::waitpid(played.pid, &status, WNOHANG) != played.pid) {
    if (steady_clock::now() > until) {
      fail(played, "the game did not end after its last question");
    }
    std::this_thread::sleep_for(milliseconds{1});
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(played, "the game did not end with status 0");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char* const> arguments(argv, static_cast<std::size_t>(argc));
  const int count = argc == 4 ? std::atoi(arguments[2]) : 0;
  const std::chrono::seconds idle{argc == 4 ? std::atoi(arguments[3]) : 0};
  if (count < 1 || idle.count() < 1) {
    (void)std::fputs("usage: game_timer HANOI KEYS SECONDS (each at least 1)\n",
                     stderr);
    return 2;
  }
  game played = start(arguments[1]);
  read_until(played, question);
  put(played, "3\n");
  read_until(played, "Keys: ");
  read_until_quiet(played);
  report_idle(played, idle);
  report_key_to_frame(played, count);
  finish(played);
  return 0;
}
