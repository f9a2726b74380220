// Every binary32 value that is not a not-a-number, written with 9
// significant digits, must read back through the real reader to the same
// bits. The 2^32 values are shared out among one process per usable CPU.
//
//   exhaustive_floats [stride]   checks every stride-th value (default 1)
#include "console.h"
#include "memory_console.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t all = 1ULL << 32;
constexpr std::uint64_t batch = 1 << 16;

// The text of one value; "inf" is no number to the reader, so an infinity
// is written as a number beyond the range.
char *write_value(char *p, float f) {
  if (std::isinf(f)) {
    const char *text = f < 0 ? "-1e39" : "1e39";
    while (*text) *p++ = *text++;
    return p;
  }
  return std::to_chars(p, p + 32, f, std::chars_format::general, 9).ptr;
}

// Checks values first, first + stride, ... below last; returns mismatches.
std::uint64_t check_range(std::uint64_t first, std::uint64_t last,
                          std::uint64_t stride) {
  std::uint64_t mismatches = 0;
  std::string text;
  std::vector<std::uint32_t> expected;
  for (std::uint64_t v = first; v < last;) {
    text.clear();
    expected.clear();
    for (; v < last && expected.size() < batch; v += stride) {
      auto bits = static_cast<std::uint32_t>(v);
      float f = std::bit_cast<float>(bits);
      if (std::isnan(f)) continue;
      char buffer[40];
      char *end = write_value(buffer, f);
      text.append(buffer, end);
      text += ' ';
      expected.push_back(bits);
    }
    open_memory(text);
    for (std::uint32_t bits : expected) {
      float value;
      if (read_real(value) != Read::ok ||
          std::bit_cast<std::uint32_t>(value) != bits) {
        if (++mismatches <= 5)
          std::fprintf(stderr, "0x%08x does not read back\n", bits);
      }
    }
  }
  return mismatches;
}

// The processors this process may run on, which a CPU mask (taskset, a
// container) can make fewer than the machine has.
long usable_cpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  long n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

} // namespace

int main(int argc, char **argv) {
  std::uint64_t stride = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
  if (stride == 0) stride = 1;
  long cpus = usable_cpus();
  std::uint64_t steps = (all + stride - 1) / stride;
  std::vector<pid_t> workers;
  for (long w = 0; w < cpus; ++w) {
    std::uint64_t first = steps * w / cpus * stride;
    std::uint64_t last = steps * (w + 1) / cpus * stride;
    pid_t pid = fork();
    if (pid == 0) _exit(check_range(first, last, stride) == 0 ? 0 : 1);
    workers.push_back(pid);
  }
  int failed = 0;
  for (pid_t pid : workers) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  std::printf("%llu values in steps of %llu, on %ld processes: %s\n",
              static_cast<unsigned long long>(steps),
              static_cast<unsigned long long>(stride), cpus,
              failed == 0 ? "all read back" : "MISMATCHES");
  return failed == 0 ? 0 : 1;
}
