// system_calls.h: the system calls of the real executable, counted with
// strace, for the tests that a screen standing still waits without
// waking; the call it is held in; and the programs on the path that a
// test runs it under.
#pragma once

#include <gtest/gtest.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "child.h"

namespace hanoi_test {

// The path of `program` in PATH; empty where it is in none of its folders.
// As for the script tests, only a regular file that may be run counts: one
// hidden under /dev/null does not.
inline std::string program_on_path(const std::string& program) {
  const char* const path = std::getenv("PATH");
  std::string_view folders = path == nullptr ? "" : path;
  while (!folders.empty()) {
    const std::size_t end = std::min(folders.find(':'), folders.size());
    std::string candidate = std::string(folders.substr(0, end)) + "/" + program;
    if (end > 0 && std::filesystem::is_regular_file(candidate) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    folders.remove_prefix(std::min(end + 1, folders.size()));
  }
  return {};
}

// Sets `strace` to strace's path. Where there is none it is left empty,
// and the test is skipped, or fails where HANOI_REQUIRE_TOOLS=1 asks for
// every tool: the caller returns at once.
inline void find_strace(std::string& strace) {
  strace = program_on_path("strace");
  if (!strace.empty()) {
    return;
  }
  const char* const required = std::getenv("HANOI_REQUIRE_TOOLS");
  if (required != nullptr && std::string_view(required) == "1") {
    ADD_FAILURE() << "not found: strace; this test needs it "
                     "(HANOI_REQUIRE_TOOLS=1)";
    return;
  }
  GTEST_SKIP() << "not found: strace; this test is skipped";
}

// A file of the test's own, removed at the end.
class temporary_file {
 public:
  temporary_file() {
    std::string name =
        (std::filesystem::temp_directory_path() / "hanoi-test-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) {
      ::close(fd);
      path_ = name;
    }
  }
  ~temporary_file() {
    if (!path_.empty()) {
      (void)std::remove(path_.c_str());
    }
  }
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Makes `options` run hanoi under strace, which writes a line for each
// system call into `trace`.
inline void trace_calls(child_options& options, const std::string& strace,
                        const temporary_file& trace) {
  options.run_under = {strace, "-o", trace.path(), "-s", "4096"};
  // The sanitizer build's leak check cannot run under a tracer.
  options.environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
}

// In the calls `trace` holds, after a frame that shows `shown` was written
// to standard output and before the key q was read: the calls from the
// last frame before the key to the key's read, both of them included.
// Where either is missing, the test fails and there are none.
inline std::vector<std::string> calls_until_q(const temporary_file& trace,
                                              std::string_view shown) {
  std::ifstream lines(trace.path());
  std::vector<std::string> calls;
  for (std::string line; std::getline(lines, line);) {
    // Signals and the end of the process are no calls.
    if (!line.starts_with("---") && !line.starts_with("+++")) {
      calls.push_back(line);
    }
  }
  const auto is_frame = [](const std::string& call) {
    return call.starts_with("write(1, ");
  };
  const auto showing =
      std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
        return is_frame(call) && call.find(shown) != std::string::npos;
      });
  if (showing == calls.end()) {
    ADD_FAILURE() << "no frame shows " << shown;
    return {};
  }
  const auto key =
      std::find_if(showing, calls.end(), [](const std::string& call) {
        return call.starts_with("read(0, \"q\"");
      });
  if (key == calls.end()) {
    ADD_FAILURE() << "the key q was not read";
    return {};
  }
  // The frame that shows it is one, so there is a last one.
  const auto last_frame =
      std::find_if(std::make_reverse_iterator(key),
                   std::make_reverse_iterator(showing), is_frame);
  return {last_frame.base() - 1, key + 1};
}

// The calls one to a line, for a failure's message.
inline std::string listed(const std::vector<std::string>& calls) {
  std::string lines;
  for (const std::string& call : calls) {
    lines += call.substr(0, 200) + "\n";
  }
  return lines;
}

// Waits until `pid` is held up writing, as a program whose terminal's
// output is stopped (Ctrl-S) is: in write(2), or, where its standard
// output is non-blocking, in the select(2) that waits for room (the only
// select it makes while the terminal is taken); where the system does not
// say which call a process is in, half a second.
inline void wait_until_writing(pid_t pid) {
  using namespace std::chrono_literals;
#if defined(__linux__)
  const auto writing = [](long call) {
#if defined(SYS_select)
    if (call == SYS_select) {
      return true;
    }
#endif
    return call == SYS_write || call == SYS_pselect6;
  };
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  if (!std::ifstream(path).fail()) {
    for (int tries = 0; tries < 1000; ++tries) {
      long call = -1;
      std::ifstream(path) >> call;
      if (writing(call)) {
        return;
      }
      std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "hanoi was never held up writing";
    return;
  }
#else
  (void)pid;
#endif
  std::this_thread::sleep_for(500ms);
}

}  // namespace hanoi_test
