// capture.h: memory files (temporary files where the system has no files
// in memory) standing in for standard input and output in the unit tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hanoi_test {

// Runs `body` with standard output sent to `fd`, and then puts standard
// output back as it was.
void with_stdout(int fd, const std::function<void()>& body);

// Runs `body` with standard error sent to `fd`, and then puts standard
// error back as it was.
void with_stderr(int fd, const std::function<void()>& body);

// Runs `body` with standard output sent to a memory file and returns every
// byte it wrote there.
std::string capture_stdout(const std::function<void()>& body);

// Opens a memory file that holds `content`, positioned at its start, for
// reading. The caller closes it.
int memory_file(std::string_view content);

// Where the offset of `fd` stands.
std::int64_t offset_of(int fd);

// Closes `fd`.
void close_file(int fd);

// Reads `fd` to its end and returns every byte.
std::string read_all(int fd);

}  // namespace hanoi_test
