// child.h: runs the real hanoi executable for the tests, feeding its
// standard input and reading its standard output and standard error as a
// user or a pipeline would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hanoi_test {

// Where the child's standard output goes.
enum class output_to {
  pipe,           // a pipe that the test reads
  dev_full,       // /dev/full: every write fails with ENOSPC
  closed,         // no standard output at all
  terminal,       // a pseudo-terminal, which is its standard input too
                  // (unless child_options::input_is_terminal is false)
  file,           // child_options::output_file, shared with the test; files the
                  // child writes stop growing at 16 MiB (SIGXFSZ)
  packets,        // a SOCK_SEQPACKET socket: each write is one record, kept in
                  // outcome::out_records
  stream_socket,  // a stream socket, which the test may make readable too
};

// Where the child's standard input comes from, when it is not the pipe
// that the test writes (or, with output_to::terminal, the terminal).
enum class input_from {
  pipe,              // a pipe that the test writes
  file,              // child_options::input_file, shared with the test
  closed,            // no standard input at all
  write_only,        // /dev/null, opened for writing only
  directory,         // the root directory
  hung_up_terminal,  // a pseudo-terminal whose other side has closed, after
                     // sending child_options::terminal_text
  packets,           // a SOCK_SEQPACKET socket that the test writes: each
                     // send is one record, so the child's reads end there
};

struct child_options {
  input_from input = input_from::pipe;
  int input_file = -1;  // with input_from::file
  output_to output = output_to::pipe;
  int output_file = -1;             // with output_to::file
  bool ignore_sigpipe = false;      // start the child with SIGPIPE ignored
  bool nonblocking_input = false;   // O_NONBLOCK on its standard input
  bool nonblocking_output = false;  // O_NONBLOCK on its standard output
  std::vector<std::string> arguments = {};  // after the program's name
  std::string terminal_text = {};           // with input_from::hung_up_terminal
  // With output_to::stream_socket: bytes the test sends to the child's end
  // of the socket at the start, which the child never reads, so that its
  // standard output is readable all along.
  std::string unread_on_output = {};
  // Standard error on a SOCK_SEQPACKET socket instead of a pipe, each write
  // one record in outcome::err_records.
  bool errors_as_packets = false;
  // With output_to::terminal: the terminal's size, and whether it is the
  // child's controlling terminal (in a session of its own), so that keys
  // such as Ctrl-C are signals and a resize sends SIGWINCH.
  unsigned short terminal_columns = 80;
  unsigned short terminal_rows = 24;
  bool controlling_terminal = false;
  // With output_to::terminal: the test keeps the terminal's side open too,
  // until finish() (or hang_up()), so that its modes can be read after the
  // child is gone (see terminal_modes).
  bool keep_terminal_side = false;
  // With output_to::terminal: standard input is the terminal too, or, when
  // false, a pipe that the test writes.
  bool input_is_terminal = true;
  // Signals the child starts with ignored, as under nohup or a shell's
  // trap "" SIGNAL.
  std::vector<int> ignored_signals = {};
  // Changes to the child's environment: "NAME=value" sets NAME, "NAME"
  // alone removes it.
  std::vector<std::string> environment = {};
  // Descriptors 3 to this one open in the child, as a parent that leaks
  // them leaves them (each a copy of its standard error), the limit of
  // open files raised to take them where the hard limit allows; 0 for
  // none.
  int open_descriptors_up_to = 0;
  // A program that runs hanoi, its path and arguments before hanoi's path
  // (strace, say); empty for none. The child's pid is then that program's.
  std::vector<std::string> run_under = {};
  // How long the child may take; past it the test fails and the child is
  // killed. Tests that expect an answer at once set a shorter one, so that
  // a program that waits for the wrong thing fails them quickly.
  std::chrono::seconds time_limit = std::chrono::seconds(60);
};

// What a finished child left behind.
struct outcome {
  std::string out;
  std::string err;
  // Each write, where the output was a packet socket.
  std::vector<std::string> out_records;
  std::vector<std::string> err_records;
  int wait_status = 0;  // as waitpid(2) gives it
  // The processor time it used, in user space and in the kernel.
  std::chrono::microseconds processor_time{0};
};

// Puts the open file of `fd` in non-blocking mode. Async-signal-safe, so
// that a child may call it between fork and exec.
void set_nonblocking(int fd);

// True when the child exited by itself with `code`.
bool exited_with(const outcome& result, int code);
// True when the child was killed by `signal_number`.
bool killed_by(const outcome& result, int signal_number);

// A running hanoi. No call blocks past the child's time limit: past it the
// test fails and the child is killed, so a hang cannot stall the suite. Input
// is sent while output is read, so neither side can fill a pipe and wait for
// the other.
class child {
 public:
  explicit child(const child_options& options = {});
  ~child();
  child(const child&) = delete;
  child& operator=(const child&) = delete;

  // Queues `text` for the child's standard input and sends what it can.
  void send(std::string_view text);
  // Closes standard input once everything queued has been sent.
  void close_input();
  // Reads standard output until `text` appears in it (after `from`), and
  // returns where it ends. On time-out the test fails and npos is returned.
  std::size_t read_until(std::string_view text, std::size_t from = 0);
  // Reads standard output until at least `size` bytes have arrived.
  void read_at_least(std::size_t size);
  // Reads standard output for `time` (or until it ends).
  void read_for(std::chrono::milliseconds time);
  // The child's process id, for kill(2).
  [[nodiscard]] pid_t pid() const { return pid_; }
  // With output_to::terminal: gives the terminal a new size, which sends
  // SIGWINCH where it is the controlling terminal.
  void resize(unsigned short columns, unsigned short rows) const;
  // With output_to::terminal: the terminal's modes as tcgetattr(3) reads
  // them, as the bytes of its termios. Once the child has closed the
  // terminal, only a side the test kept open has them for certain.
  [[nodiscard]] std::string terminal_modes() const;
  // Everything read from standard output so far.
  [[nodiscard]] const std::string& out() const { return out_; }
  // Closes the test's end of standard output, as a reader that goes away.
  void close_output();
  // With output_to::terminal: closes the controller's side altogether, as
  // a terminal emulator that goes away.
  void hang_up();
  // Sends all queued input, closes standard input (except on a terminal),
  // reads both outputs to their end and waits for the child to end.
  outcome finish();

 private:
  // Waits once for any of the pipes to be ready and moves what it can.
  // Returns false when the time limit has passed.
  bool pump();
  // Sends what the child's standard input takes of the queued input.
  void send_pending();
  void kill_and_reap();

  pid_t pid_ = -1;
  int in_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  bool terminal_ = false;
  bool input_is_terminal_ = false;
  int terminal_side_ = -1;
  bool close_input_when_sent_ = false;
  std::string pending_;
  std::string out_;
  std::string err_;
  bool out_packets_ = false;
  bool err_packets_ = false;
  std::vector<std::string> out_records_;
  std::vector<std::string> err_records_;
  std::chrono::steady_clock::time_point deadline_;
};

// True when the controller's side of a pseudo-terminal whose terminal's
// side has closed reads as a failure (EIO), as on Linux; false where it
// reads as the end of the input, as on macOS and the BSDs.
bool hung_up_terminal_fails();

// True where this system makes SOCK_SEQPACKET socket pairs, as Linux and
// the BSDs do; false where it has none, as on macOS.
bool has_packet_sockets();

// Why a child with `options` cannot run on this system (it has no
// /dev/full, or no SOCK_SEQPACKET socket pairs), for the test to skip
// with; empty where it can.
std::string missing_for(const child_options& options);

// Runs hanoi to its end with `input` on standard input (then closed).
outcome run_hanoi(std::string_view input, const child_options& options = {});

}  // namespace hanoi_test
