#include "wait.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How often a wait looks at the program while nothing comes.
constexpr int look_ms = 50;

// The first line of /proc/`pid`/`file`, or "" if it cannot be read.
std::string proc_line(pid_t pid, const std::string &file) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The call that process `pid` sleeps in, by its number and the first of its
// arguments as /proc shows them; false unless it sleeps in a call.
bool sleeps_in(pid_t pid, long &number, std::string &first) {
  if (state_of(pid) != 'S') return false;
  std::istringstream call(proc_line(pid, "syscall"));
  return static_cast<bool>(call >> number >> first);
}

// The number of a call that waits for descriptor 0 (`wait` of a child that
// sleeps in it), learnt from a child that sleeps in one, with the first
// argument /proc shows for it: under an emulator the number /proc shows is
// the machine's, not that of the processor this was built for. -1 if it
// cannot be learnt.
long waiting_call(void (*wait)(), const std::string &argument) {
  int fds[2];
  if (pipe(fds) != 0) return -1L;
  pid_t child = fork();
  if (child == 0) {
    dup2(fds[0], 0);
    close(fds[1]);
    wait();
    _exit(0);
  }
  close(fds[0]);
  long found = -1, number = -1;
  std::string first;
  for (int k = 0; child > 0 && k < wait_ms / 10 && found < 0; ++k) {
    if (sleeps_in(child, number, first) && first == argument) found = number;
    usleep(10000);
  }
  close(fds[1]); // the child sees the end and goes
  if (child > 0) waitpid(child, nullptr, 0);
  return found;
}

// A read of descriptor 0, whose first argument is 0.
long read_call() {
  static const long number = waiting_call(
      [] {
        char byte;
        (void)!read(0, &byte, 1);
      },
      "0x0");
  return number;
}

// A wait with pselect for descriptor 0 alone, whose first argument, the
// count of descriptors, is 1: the program's wait at a terminal.
long pselect_call() {
  static const long number = waiting_call(
      [] {
        fd_set input;
        FD_ZERO(&input);
        FD_SET(0, &input);
        pselect(1, &input, nullptr, nullptr, nullptr, nullptr);
      },
      "0x1");
  return number;
}

} // namespace

Wait::Wait(pid_t pid)
    : pid_(pid), start_(Clock::now()),
      deadline_(start_ + std::chrono::milliseconds(wait_ms)) {}

int Wait::poll_ms() const {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline_ - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, look_ms));
}

bool Wait::over() const {
  return Clock::now() >= deadline_;
}

void Wait::shown() {
  idle_seen_ = false;
}

bool Wait::idle() {
  if (pid_ <= 0 || !asleep_on_input(pid_)) {
    idle_seen_ = false;
    return false;
  }
  if (!idle_seen_) {
    idle_seen_ = true;
    idle_since_ = Clock::now();
  }
  return Clock::now() - idle_since_ >= std::chrono::milliseconds(idle_ms);
}

std::string Wait::lasted() const {
  return seconds(std::chrono::duration_cast<std::chrono::milliseconds>(
                     Clock::now() - start_)
                     .count());
}

Progress::Progress(pid_t pid)
    : pid_(pid), looked_(Clock::now()), last_move_(looked_) {}

bool Progress::stalled() {
  Clock::time_point now = Clock::now();
  if (now - looked_ < std::chrono::milliseconds(look_ms)) return false;
  looked_ = now;
  long long moved = bytes_moved(pid_);
  if (moved != moved_) {
    moved_ = moved;
    last_move_ = now;
  }
  return now - last_move_ >= std::chrono::milliseconds(wait_ms);
}

char state_of(pid_t pid) {
  // The first letter after the command's closing parenthesis.
  std::string stat = proc_line(pid, "stat");
  std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size()
             ? stat[name_end + 2]
             : '?';
}

bool asleep_on_input(pid_t pid) {
  long number = -1;
  std::string first;
  if (!sleeps_in(pid, number, first) || number < 0) return false;
  return (first == "0x0" && number == read_call()) ||
         (first == "0x1" && number == pselect_call());
}

long long bytes_moved(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream io(proc + "/io");
  long long total = 0;
  for (std::string name; io >> name;) {
    long long value = 0;
    io >> value;
    if (name == "rchar:" || name == "wchar:") total += value;
  }
  // A launcher or a shell in front of the program moves nothing itself.
  std::istringstream children(
      proc_line(pid, "task/" + std::to_string(pid) + "/children"));
  for (pid_t child; children >> child;) total += bytes_moved(child);
  return total;
}

std::string seconds(long long ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000);
  return text;
}

// The length of the UTF-8 character at the start of `text`, or 0 if it
// starts with no whole UTF-8 character of two bytes or more.
std::size_t utf8_length(std::string_view text) {
  auto byte = [&](std::size_t k) {
    return static_cast<unsigned char>(text[k]);
  };
  std::size_t n = byte(0) >= 0xF0 && byte(0) < 0xF5   ? 4
                  : byte(0) >= 0xE0                   ? 3
                  : byte(0) >= 0xC2 && byte(0) < 0xE0 ? 2
                                                      : 0;
  if (n == 0 || text.size() < n) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((byte(k) & 0xC0) != 0x80) return 0;
  return n;
}

std::string printable(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    char c = text[k];
    auto byte = static_cast<unsigned char>(c);
    std::size_t n = byte >= 0x80 ? utf8_length(text.substr(k)) : 1;
    if (n > 1) {
      out += text.substr(k, n); // shown as it is
      k += n - 1;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

std::string escaped(std::string_view text) {
  std::string quotable;
  for (char c : text) {
    if (c == '"' || c == '\\') quotable += '\\';
    quotable += c;
  }
  return '"' + printable(quotable) + '"';
}

std::string last_bytes(std::string_view seen) {
  constexpr std::size_t shown = 300;
  if (seen.size() <= shown) return escaped(seen);
  return "..." + escaped(seen.substr(seen.size() - shown));
}
