// platform.h: everything the program asks of the operating system, behind
// one small interface: reading standard input, writing standard output and
// standard error, waiting for a descriptor that is not ready, the cause and
// text of a failure, telling whether two descriptors are one file, and
// giving unread input back, the command line of Windows in UTF-8; and, for
// --animate, the terminal: its size, its keys, a clock, a wait, and the
// signals, with the terminal put back as it was however the program ends.
// platform_posix.cpp and platform_windows.cpp implement it, one of them
// built for each system (and platform_utf16.cpp for all); no other file of the
// program includes a system header of the platform's. The one exception
// is write_some, on the path of every line: it is inline (platform_posix.h
// or platform_windows.h, which include the one header it needs), so that
// writing a line costs its system call and little more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hanoi::platform {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// Reads at most `size` bytes from `fd` into `into`. Returns how many were
// read (0 at the end of the input), or -1 with the cause in last_error().
std::ptrdiff_t read_some(int fd, char* into, std::size_t size);

// Writes at most `size` bytes of `data` to `fd`. Returns how many were
// taken, or -1 with the cause in last_error(). On Windows, standard output
// and standard error are in text mode: every line end goes out as CR LF.
inline std::ptrdiff_t write_some(int fd, const char* data, std::size_t size);

// The errno value that says why the last read_some, write_some or wait
// failed, made as precise as the system allows.
int last_error();

// True when `error` means "interrupted by a signal: try again".
bool interrupted(int error);

// True when `error` means "a non-blocking descriptor is not ready": nothing
// to read yet, or no room to write yet. Never true on Windows, which has no
// non-blocking descriptors.
bool would_block(int error);

// True when `error`, from a read of the terminal, means that it has gone:
// on Linux a terminal whose other side has just closed fails its reads
// with EIO until the kernel has hung it up, and then reads as the end.
bool terminal_gone(int error);

// Waits, without using the processor, until `fd` has input (or has reached
// its end or failed, which the next read reports). Returns 0, or the errno
// value of the failure.
int wait_for_input(int fd);

// Waits, without using the processor, until `fd` takes more output (or has
// failed, which the next write reports). Returns 0, or the errno value of
// the failure.
int wait_for_output(int fd);

// A person's words for the errno value `error`.
const char* error_text(int error);

// True when `a` and `b` are open on one and the same regular file, or on
// one and the same pipe (a FIFO opened on both, or the two ends of one pipe
// where the system gives them one identity, as Linux does), so that what is
// written to one would be read back from the other. False for anything
// else (two different files or pipes, sockets, terminals, devices), and
// where the system cannot tell two of them apart for certain.
bool same_file_or_pipe(int a, int b);

// Moves the offset of `fd` back by `unread` bytes, the input that was read
// ahead but not taken, so that whoever reads it next starts there. Does
// nothing where `fd` cannot seek (a pipe, a terminal), and nothing on
// Windows, where text mode makes the bytes read differ from the bytes
// stored.
void give_back(int fd, std::size_t unread);

// Writes `text`, UTF-8, to `fd` where it is a console, and returns true;
// returns false, writing nothing, where it is not (and on every system but
// Windows), for the caller to write the bytes as they are. On Windows the
// text goes out in UTF-16 through WriteConsoleW, so that each character
// shows as itself whatever the console's code page; a character that the
// end of `text` cuts is kept, and goes out with the next call. A failure
// is not reported: this is for standard error, where nobody is left to
// tell.
bool write_console(int fd, std::string_view text);

// The UTF-8 form of `units`, text in 16-bit units (one to an element) as
// Windows hands over its command line: a pair of surrogates as the four
// bytes of its character, and a lone surrogate as the three bytes of its
// generalized form, which is no UTF-8, so that it is shown escaped byte by
// byte as any byte that is not UTF-8 is. The same on every system
// (platform_utf16.cpp), so that every system's tests hold it.
std::string utf8_of_utf16(std::wstring_view units);

// The terminal, for --animate.

// True when standard output can show the animation: on POSIX systems it is
// a terminal and TERM is set, not empty and not "dumb"; on Windows it is a
// console that takes ENABLE_VIRTUAL_TERMINAL_PROCESSING, which this
// switches on (and restore_terminal off again).
bool can_animate();

// True when standard input is a terminal (on Windows, a console), whose
// keys the animation can read.
bool keys_can_be_read();

// The size of standard output's terminal, in characters; 0 x 0 where it
// cannot be told.
struct terminal_size {
  int columns = 0;
  int rows = 0;
};
terminal_size size_of_terminal();

// Nanoseconds on a monotonic clock, from some fixed point.
std::int64_t monotonic_now();

// Takes the terminal for an animation. When `keys`, standard input's
// terminal hands over each key as it is typed, without echo, every other
// mode as found (Ctrl-C and Ctrl-Z stay signals). SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGTSTP (those not ignored when it is called), SIGCONT and
// SIGWINCH are noted from now on, for wait_until. restore_terminal puts
// all of it back. Returns 0, or the errno value of a failure, which
// changes nothing.
int take_terminal(bool keys);

// What puts the screen back (the cursor shown, the mouse's reports off,
// the alternate screen left), written by restore_terminal while it is set;
// empty for nothing. At most most_screen_restore bytes are kept.
inline constexpr std::size_t most_screen_restore = 64;
void set_screen_restore(std::string_view sequences);

// Puts back what take_terminal and set_screen_restore changed, once: sets
// the modes found back, dropping keys typed and not read; writes the
// screen's sequences as they are, ignoring a failure, the terminal's
// output started again first where it was stopped (Ctrl-S); and the
// signals as they were. Then it acts on what was noted and no wait has
// taken (a signal that came after the last wait, or while all this was
// put back): SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program by that
// signal, SIGTSTP stops it, and SIGCONT and SIGWINCH are dropped; on
// Windows a Ctrl-C ends it as at a wait. Does nothing when the terminal
// is not taken. fail() calls it, so that no way out leaves the terminal
// changed, and a signal that came first still ends the program.
void restore_terminal();

// Where the terminal is taken and SIGINT, SIGTERM, SIGHUP or SIGQUIT has
// come, restores the terminal and ends the program by that signal, as a
// wait would; otherwise does nothing (and nothing on Windows). A write
// that the terminal holds up, its output stopped with Ctrl-S, calls it each
// time a signal cuts it short, so that the signal need not wait for the
// output to go on; so do wait_for_input and wait_for_output.
void end_if_signalled();

// Reads the keys that a wait said have come into `into`, at most `size`,
// each byte one key. Returns how many (0 at the end of the input), or -1
// with the cause in last_error().
std::ptrdiff_t read_keys(char* into, std::size_t size);

// What ended a wait.
enum class wake {
  deadline,  // the time came
  keys,      // there are keys for read_keys (or standard input has ended)
  resized,   // the terminal changed its size
  resumed,   // the program went on after a stop: its terminal is taken
             // again, the modes read afresh
  failed,    // the wait failed: see last_error()
};

// Waits, without using the processor, until monotonic_now() reaches
// `deadline` (with none, without a time-out at all), a key comes (when keys
// were taken), or a signal. On SIGINT, SIGTERM, SIGHUP or SIGQUIT it
// restores the terminal and ends the program by that signal, so that
// whoever started it sees it. On SIGTSTP it
// restores the terminal and stops; once continued (or at once, where the
// system drops the stop), it takes the terminal again and returns resumed,
// as after a SIGCONT alone. An interrupted wait is waited again.
wake wait_until(std::optional<std::int64_t> deadline);

}  // namespace hanoi::platform

#if defined(_WIN32)
#include "platform_windows.h"
#else
#include "platform_posix.h"
#endif
