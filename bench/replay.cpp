// replay: the floor that hanoi --draw is measured against: the same bytes
// in the same writes, and nothing else.
//   replay --record FILE COMMAND [ARGUMENT...]
//       runs COMMAND, its standard output on a SOCK_SEQPACKET socket, where
//       each write arrives as one record, and stores every record in FILE;
//   replay FILE [TIMES]
//       reads FILE into memory, then writes each record to standard output
//       with one write(2), all of them TIMES times over (once by default).
// A record in FILE is its length in decimal, a line end, and its bytes.

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

int record(const char* file, std::span<char* const> command) {
  std::array<int, 2> ends{};
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends.data()) != 0) {
    std::perror("replay: socketpair");
    return 1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    ::execvp(command[0], command.data());
    std::perror("replay: exec");
    ::_exit(127);
  }
  ::close(ends[1]);
  std::ofstream out(file, std::ios::binary);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(ends[0], buffer.data(), buffer.size());
    if (got <= 0) {
      break;
    }
    out << got << '\n';
    out.write(buffer.data(), got);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && out ? 0 : 1;
}

int replay(const char* file, long times) {
  // All of it read first, so that what is timed is the writes.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  std::string all(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(all.data(), static_cast<std::streamsize>(all.size()));
  std::vector<std::string_view> records;
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find('\n', at);
    const std::size_t size = std::stoul(all.substr(at, end - at));
    records.emplace_back(all.data() + end + 1, size);
    at = end + 1 + size;
  }
  for (long i = 0; i < times; ++i) {
    for (const std::string_view bytes : records) {
      if (::write(STDOUT_FILENO, bytes.data(), bytes.size()) !=
          static_cast<ssize_t>(bytes.size())) {
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char* const> arguments(argv, static_cast<std::size_t>(argc));
  if (argc >= 4 && std::string(arguments[1]) == "--record") {
    return record(arguments[2], arguments.subspan(3));
  }
  if (argc == 2 || argc == 3) {
    return replay(arguments[1],
                  argc == 3 ? std::strtol(arguments[2], nullptr, 10) : 1);
  }
  std::fputs("usage: replay --record FILE COMMAND... | replay FILE [TIMES]\n",
             stderr);
  return 2;
}
