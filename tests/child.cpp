/*
 * Starts an executable in a forked process with its standard streams wired up as the options ask,
 * and exchanges data with it under a deadline. The constructor opens the descriptors and builds
 * the argument and environment strings before it forks; the forked side continues in exec_hanoi,
 * the test's side keeps the other ends. From then on pump() polls those ends, sending from
 * pending_ and collecting into out_ and err_, while the sending, reading and finishing calls loop
 * around it. A descriptor member of -1 marks a closed stream and stops those loops. A pid_ of -1
 * marks a process already reaped, which the destructor leaves alone.
 */
#include "child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "build_info.h"

// The environment, which POSIX has the program declare: glibc's <unistd.h>
// declares it too, macOS's headers do not.
extern "C" char** environ;  // NOLINT(readability-redundant-declaration)

namespace hanoi_test {
namespace {

// Takes errno at the moment of the throw, so call it straight after the failing call, before
// anything else can overwrite errno.
[[noreturn]] void fail_system(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Keeps a descriptor out of the executed program. The copies exec_hanoi makes with dup2 do not
// inherit the flag, so the standard streams survive exec.
void close_on_exec(int fd) { ::fcntl(fd, F_SETFD, FD_CLOEXEC); }

void make_pipe(std::array<int, 2>& ends) {
  if (::pipe(ends.data()) != 0) {
    fail_system("pipe");
  }
  // Without this the child would inherit the writing end of its own input pipe and could not see
  // the end of its input.
  close_on_exec(ends[0]);
  close_on_exec(ends[1]);
}

// Opens a pseudo-terminal: its controller's side, and its terminal's side,
// which is not made the test's controlling terminal. Both are closed on
// exec.
void open_terminal(int& controller, int& terminal) {
  controller = ::posix_openpt(O_RDWR | O_NOCTTY);
  // grantpt and unlockpt have to come before the terminal's side is opened by name.
  if (controller < 0 || ::grantpt(controller) != 0 ||
      ::unlockpt(controller) != 0) {
    fail_system("posix_openpt");
  }
  const char* name = ::ptsname(controller);
  terminal = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY);
  if (terminal < 0) {
    fail_system("open the terminal's side");
  }
  close_on_exec(controller);
  close_on_exec(terminal);
}

// Takes the descriptor by reference and resets it to -1, so a second call does nothing and pump()
// stops polling it.
void close_fd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// Opens what the child's standard input is to be when it is no pipe of
// the test's; -1 when it is to be closed.
int open_input(const child_options& options) {
  int fd = -1;
  switch (options.input) {
    case input_from::pipe:
    case input_from::packets:
    case input_from::closed:
      return -1;
    case input_from::file:
      // The duplicate shares its offset with input_file, so the test can see how far the child has
      // read. The constructor can also close it without closing the caller's descriptor.
      fd = ::fcntl(options.input_file, F_DUPFD_CLOEXEC, 0);
      break;
    case input_from::write_only:
      fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      break;
    case input_from::directory:
      fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      break;
    case input_from::hung_up_terminal: {
      // The controller's side of a pseudo-terminal gives what the
      // terminal's side sent, and then, once that side has closed, EIO on
      // Linux and the end of the input on macOS and the BSDs.
      int terminal = -1;
      // The controller's side goes into fd and becomes the child's input. The text must be written
      // before the terminal's side is closed below.
      open_terminal(fd, terminal);
      const std::string& text = options.terminal_text;
      if (!text.empty() && ::write(terminal, text.data(), text.size()) !=
                               static_cast<ssize_t>(text.size())) {
        fail_system("write to the terminal");
      }
      ::close(terminal);
      break;
    }
  }
  if (fd < 0) {
    fail_system("open standard input");
  }
  return fd;
}

// Runs in the child after fork: only async-signal-safe calls until exec.
[[noreturn]] void exec_hanoi(const child_options& options, const char* program,
                             const std::vector<char*>& argv,
                             const std::vector<char*>& envp, int in, int out,
                             int err) {
  (void)::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
  // An ignored signal stays ignored across exec, whereas a handler would be reset to the default.
  for (const int signal_number : options.ignored_signals) {
    (void)::signal(signal_number, SIG_IGN);
  }
  // A new session starts without a controlling terminal, which detaches the child from the test's
  // own and lets TIOCSCTTY give it this one.
  if (options.output == output_to::terminal) {
    ::setsid();
    if (options.controlling_terminal) {
      (void)::ioctl(out, TIOCSCTTY, 0);
    }
  }
  if (in < 0) {
    ::close(STDIN_FILENO);
  } else {
    ::dup2(in, STDIN_FILENO);
  }
  if (options.output == output_to::closed) {
    ::close(STDOUT_FILENO);
  } else {
    ::dup2(out, STDOUT_FILENO);
  }
  ::dup2(err, STDERR_FILENO);
  // This runs after the standard streams are in place, because the loop overwrites whatever
  // descriptors 3 and up held, possibly in, out and err themselves. The limit is one more than the
  // highest number allowed: for last = 1500 and a soft limit of 1024, needed is 1501, and the soft
  // limit rises to that or to the hard limit if it is lower.
  if (const int last = options.open_descriptors_up_to; last > STDERR_FILENO) {
    rlimit files{};
    const auto needed = static_cast<rlim_t>(last) + 1;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < needed) {
      files.rlim_cur = std::min(needed, files.rlim_max);
      (void)::setrlimit(RLIMIT_NOFILE, &files);
    }
    for (int fd = STDERR_FILENO + 1; fd <= last; ++fd) {
      (void)::dup2(STDERR_FILENO, fd);
    }
  }
  // A signal that dumps core (SIGQUIT, say) leaves no file behind.
  const rlimit no_core{0, 0};
  (void)::setrlimit(RLIMIT_CORE, &no_core);
  if (options.output == output_to::file) {
    // 16 shifted left by 20 bits is 16 * 1,048,576 = 16,777,216 bytes.
    constexpr rlim_t largest_file = rlim_t{16} << 20;
    const rlimit limit{largest_file, largest_file};
    (void)::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The flags belong to the open file, which the child alone uses.
  if (options.nonblocking_input) {
    set_nonblocking(STDIN_FILENO);
  }
  // When the terminal is both input and output, the two descriptors share one open file, so either
  // option makes both non-blocking.
  if (options.nonblocking_output) {
    set_nonblocking(STDOUT_FILENO);
  }
  ::execve(program, argv.data(), envp.data());
  ::_exit(127);
}

// Makes a socket pair of `type` whose ends are closed on exec (by fcntl:
// not every system has SOCK_CLOEXEC).
void make_socket_pair(int type, std::array<int, 2>& ends) {
  if (::socketpair(AF_UNIX, type, 0, ends.data()) != 0) {
    fail_system("socketpair");
  }
  close_on_exec(ends[0]);
  close_on_exec(ends[1]);
}

// Appends what is ready on `fd` to `into`, and to `records` as one record
// where it is given; closes `fd` at its end.
void read_into(int& fd, std::string& into,
               std::vector<std::string>* records = nullptr) {
  // Reads once per call, since poll promises no more than that one read will not block. On a
  // packet socket one read takes one record, cut to the buffer's 65,536 bytes if it is longer.
  std::array<char, 65536> buffer{};
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  if (got < 0 && errno == EINTR) {
    return;
  }
  // A terminal whose other side has closed reads as EIO, not as 0.
  if (got <= 0) {
    // Other read errors end the stream here as well; they are not reported.
    close_fd(fd);
    return;
  }
  into.append(buffer.data(), static_cast<std::size_t>(got));
  if (records != nullptr) {
    records->emplace_back(buffer.data(), static_cast<std::size_t>(got));
  }
}

// For example, tv_sec = 1 and tv_usec = 250000 give 1,250,000 microseconds.
std::chrono::microseconds as_duration(const timeval& time) {
  return std::chrono::seconds(time.tv_sec) +
         std::chrono::microseconds(time.tv_usec);
}

}  // namespace

// Reads the current flags first, so that those already set, such as O_APPEND, are kept.
void set_nonblocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The exit code means something only after a normal exit, so a child killed by a signal gives
// false for every code.
bool exited_with(const outcome& result, int code) {
  return WIFEXITED(result.wait_status) &&
         WEXITSTATUS(result.wait_status) == code;
}

bool killed_by(const outcome& result, int signal_number) {
  return WIFSIGNALED(result.wait_status) &&
         WTERMSIG(result.wait_status) == signal_number;
}

// input_is_terminal_ is computed from terminal_, so terminal_ must stay declared before it in the
// class. The time limit starts here, before the fork.
child::child(const child_options& options)
    : terminal_(options.output == output_to::terminal),
      input_is_terminal_(terminal_ && options.input_is_terminal),
      deadline_(std::chrono::steady_clock::now() + options.time_limit) {
  // The test must outlive a child that stops reading its input.
  (void)::signal(SIGPIPE, SIG_IGN);

  std::array<int, 2> input{-1, -1};
  std::array<int, 2> output{-1, -1};
  std::array<int, 2> error{-1, -1};
  err_packets_ = options.errors_as_packets;
  if (err_packets_) {
    make_socket_pair(SOCK_SEQPACKET, error);
  } else {
    make_pipe(error);
  }
  int child_in = -1;
  int child_out = -1;
  if (terminal_) {
    int terminal = -1;
    int controller = -1;
    open_terminal(controller, terminal);
    // Set before the fork, so the child finds the right size the first time it asks.
    winsize size{};
    size.ws_col = options.terminal_columns;
    size.ws_row = options.terminal_rows;
    (void)::ioctl(controller, TIOCSWINSZ, &size);
    child_out = terminal;
    out_fd_ = controller;
    if (input_is_terminal_) {
      child_in = terminal;
      // A second descriptor for the controller, so that in_ and out_fd_ can be closed separately
      // and pump() can tell them apart by number.
      in_ = ::fcntl(controller, F_DUPFD_CLOEXEC, 0);
    } else {
      make_pipe(input);
      child_in = input[0];
      in_ = input[1];
    }
  } else {
    if (options.input == input_from::pipe) {
      make_pipe(input);
      child_in = input[0];
      in_ = input[1];
    } else if (options.input == input_from::packets) {
      make_socket_pair(SOCK_SEQPACKET, input);
      child_in = input[1];
      in_ = input[0];
    } else {
      child_in = open_input(options);
    }
    // output_to::closed matches none of these branches: child_out and out_fd_ stay -1, and
    // exec_hanoi closes the child's standard output.
    if (options.output == output_to::pipe) {
      make_pipe(output);
      child_out = output[1];
      out_fd_ = output[0];
    } else if (options.output == output_to::dev_full) {
      child_out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      if (child_out < 0) {
        fail_system("open /dev/full");
      }
    } else if (options.output == output_to::packets ||
               options.output == output_to::stream_socket) {
      out_packets_ = options.output == output_to::packets;
      make_socket_pair(out_packets_ ? SOCK_SEQPACKET : SOCK_STREAM, output);
      child_out = output[1];
      out_fd_ = output[0];
      const std::string& unread = options.unread_on_output;
      // Written before the fork, so the bytes are already waiting when the child starts.
      if (!unread.empty() && ::write(out_fd_, unread.data(), unread.size()) !=
                                 static_cast<ssize_t>(unread.size())) {
        fail_system("write to the child's standard output");
      }
    } else if (options.output == output_to::file) {
      child_out = ::fcntl(options.output_file, F_DUPFD_CLOEXEC, 0);
      if (child_out < 0) {
        fail_system("duplicate the output file");
      }
    }
  }
  err_fd_ = error[0];

  // Made before fork: the child may not allocate.
  std::vector<std::string> words = options.run_under;
  // With run_under {"/usr/bin/strace", "-f"} and arguments {"3"}, the words are /usr/bin/strace,
  // -f, hanoi_path, 3, and the first is the program executed. With run_under empty, hanoi_path is
  // executed under the name "hanoi".
  words.emplace_back(options.run_under.empty() ? "hanoi" : hanoi_path);
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  const std::string program =
      options.run_under.empty() ? hanoi_path : options.run_under.front();
  // These pointers lead into the strings of words, which must not change or be destroyed before
  // exec.
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    variables.emplace_back(*variable);
  }
  for (const std::string& change : options.environment) {
    // A change without '=' makes find return npos, so the whole of it is the name. For "TERM=dumb"
    // the name is TERM, and comparing 5 characters with "TERM=" removes the old TERM but leaves
    // TERMINFO alone.
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(variables, [&name](const std::string& variable) {
      return variable.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (change.find('=') != std::string::npos) {
      variables.push_back(change);
    }
  }
  std::vector<char*> envp;
  envp.reserve(variables.size() + 1);
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) {
    fail_system("fork");
  }
  if (pid_ == 0) {
    exec_hanoi(options, program.c_str(), argv, envp, child_in, child_out,
               error[1]);
  }
  if (terminal_ && options.keep_terminal_side) {
    terminal_side_ = ::fcntl(child_out, F_DUPFD_CLOEXEC, 0);
  }
  // When the terminal serves as both, the two variables hold the same number, which must be closed
  // once.
  if (child_out != child_in) {
    close_fd(child_out);
  }
  close_fd(child_in);
  // While the test held this writing end, standard error would not reach its end, and finish()
  // would wait until the deadline.
  close_fd(error[1]);
  // Lets send_pending() write what fits and return instead of blocking on a full pipe.
  if (in_ >= 0) {
    ::fcntl(in_, F_SETFL, O_NONBLOCK);
  }
}

child::~child() {
  close_fd(terminal_side_);
  close_fd(in_);
  close_fd(out_fd_);
  close_fd(err_fd_);
  if (pid_ > 0) {
    kill_and_reap();
  }
}

void child::kill_and_reap() {
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Once reaped, the number may be given to another process, so it must not be signalled again.
  pid_ = -1;
}

void child::send(std::string_view text) {
  pending_ += text;
  while (!pending_.empty() && pump()) {
  }
}

// On a terminal in_ stays open: closing it would not end the child's input, because out_fd_ still
// holds the controller.
void child::close_input() {
  close_input_when_sent_ = true;
  if (pending_.empty() && !input_is_terminal_) {
    close_fd(in_);
  }
}

// A true result means that there is time left, not that data moved, so callers loop on their own
// conditions. The 100 ms poll timeout makes them check the deadline regularly even when the child
// is silent.
bool child::pump() {
  if (std::chrono::steady_clock::now() > deadline_) {
    return false;
  }
  std::vector<pollfd> fds;
  // Polled only while something is queued; an idle pipe with room is always ready for writing and
  // would turn the loop into a busy one.
  if (in_ >= 0 && !pending_.empty()) {
    fds.push_back({in_, POLLOUT, 0});
  }
  if (out_fd_ >= 0) {
    fds.push_back({out_fd_, POLLIN, 0});
  }
  if (err_fd_ >= 0) {
    fds.push_back({err_fd_, POLLIN, 0});
  }
  if (fds.empty()) {
    return true;
  }
  // poll's count is nfds_t, which is narrower than std::size_t on some
  // systems (unsigned int on macOS); here it is at most 3.
  const int ready = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), 100);
  // After EINTR each revents is still the zero set above, so the loop below does nothing.
  if (ready < 0 && errno != EINTR) {
    fail_system("poll");
  }
  for (const pollfd& p : fds) {
    // Any event counts, including POLLHUP and POLLERR, which poll reports unasked; the read or
    // write that follows then finds the end or the error.
    if (p.revents == 0) {
      continue;
    }
    if (p.fd == in_) {
      send_pending();
    } else if (p.fd == out_fd_) {
      read_into(out_fd_, out_, out_packets_ ? &out_records_ : nullptr);
    } else {
      read_into(err_fd_, err_, err_packets_ ? &err_records_ : nullptr);
    }
  }
  return true;
}

void child::send_pending() {
  // A partial write leaves the rest queued, and EAGAIN leaves everything for the next round. On a
  // packet socket all that is queued goes out as one record.
  const ssize_t sent = ::write(in_, pending_.data(), pending_.size());
  if (sent > 0) {
    pending_.erase(0, static_cast<std::size_t>(sent));
  } else if (sent < 0 && errno == EPIPE) {
    pending_.clear();  // the child has stopped reading
  }
  if (pending_.empty() && close_input_when_sent_ && !input_is_terminal_) {
    close_fd(in_);
  }
}

std::size_t child::read_until(std::string_view text, std::size_t from) {
  for (;;) {
    // Searches again from `from` each time, so text split between two reads is still found. In
    // "abcdef", "cd" is found at 2 and 4 is returned, which can serve as the next `from`.
    const std::size_t at = out_.find(text, from);
    if (at != std::string::npos) {
      return at + text.size();
    }
    if (out_fd_ < 0 || !pump()) {
      // The end alone: a runaway output can be megabytes long.
      constexpr std::size_t shown = 2000;
      ADD_FAILURE() << "standard output never showed \"" << text << "\"; of "
                    << out_.size() << " bytes it ends with:\n"
                    << out_.substr(out_.size() - std::min(out_.size(), shown));
      return std::string::npos;
    }
  }
}

void child::read_at_least(std::size_t size) {
  while (out_.size() < size) {
    if (out_fd_ < 0 || !pump()) {
      ADD_FAILURE() << "standard output ended after " << out_.size()
                    << " bytes, short of " << size;
      return;
    }
  }
}

// One pump() may wait up to 100 ms, so this can run past `time` by about that much.
void child::read_for(std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  while (out_fd_ >= 0 && std::chrono::steady_clock::now() < until && pump()) {
  }
}

void child::resize(unsigned short columns, unsigned short rows) const {
  winsize size{};
  size.ws_col = columns;
  size.ws_row = rows;
  if (::ioctl(out_fd_, TIOCSWINSZ, &size) != 0) {
    fail_system("resize the terminal");
  }
}

std::string child::terminal_modes() const {
  termios modes{};
  if (::tcgetattr(terminal_side_ >= 0 ? terminal_side_ : out_fd_, &modes) !=
      0) {
    fail_system("tcgetattr");
  }
  // Built with an explicit length, so zero bytes are kept and two snapshots can be compared with
  // ==.
  return {reinterpret_cast<const char*>(&modes), sizeof modes};
}

void child::close_output() { close_fd(out_fd_); }

outcome child::finish() {
  // Closed first: while the test holds the terminal's side open, the controller's side does not
  // reach its end.
  close_fd(terminal_side_);
  close_input();
  while ((out_fd_ >= 0 || err_fd_ >= 0 || !pending_.empty()) && pump()) {
  }
  outcome result{out_, err_, out_records_, err_records_};
  // An output still open after the loop means that the deadline passed.
  if (out_fd_ >= 0 || err_fd_ >= 0) {
    ADD_FAILURE() << "hanoi did not end in time; standard output holds "
                  << out_.size() << " bytes";
    kill_and_reap();
    return result;
  }
  rusage usage{};
  // wait4 rather than waitpid, because it also gives the resource usage of this one process.
  if (::wait4(pid_, &result.wait_status, 0, &usage) < 0) {
    fail_system("wait4");
  }
  result.processor_time =
      as_duration(usage.ru_utime) + as_duration(usage.ru_stime);
  pid_ = -1;
  return result;
}

// The terminal hangs up once its controller has no descriptor left, so both in_, which may be a
// duplicate of it, and out_fd_ have to go.
void child::hang_up() {
  close_fd(terminal_side_);
  close_fd(in_);
  close_fd(out_fd_);
}

bool hung_up_terminal_fails() {
  int controller = -1;
  int terminal = -1;
  open_terminal(controller, terminal);
  ::close(terminal);
  std::array<char, 1> byte{};
  const ssize_t got = ::read(controller, byte.data(), byte.size());
  const bool failed = got < 0 && errno == EIO;
  ::close(controller);
  return failed;
}

bool has_packet_sockets() {
  std::array<int, 2> ends{};
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends.data()) == 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return true;
  }
  // Any other failure is the test's to report, when it makes its own.
  return errno != EPROTOTYPE && errno != EPROTONOSUPPORT &&
         errno != ESOCKTNOSUPPORT;
}

std::string missing_for(const child_options& options) {
  if (options.output == output_to::dev_full &&
      ::access("/dev/full", W_OK) != 0) {
    return "this system has no /dev/full";
  }
  if ((options.input == input_from::packets ||
       options.output == output_to::packets || options.errors_as_packets) &&
      !has_packet_sockets()) {
    return "this system has no SOCK_SEQPACKET socket pairs";
  }
  return "";
}

// If a step throws or the time runs out, the child's destructor or finish() kills the process, so
// none is left running.
outcome run_hanoi(std::string_view input, const child_options& options) {
  child hanoi(options);
  hanoi.send(input);
  return hanoi.finish();
}

}  // namespace hanoi_test
