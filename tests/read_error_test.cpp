// A read error, the same on every platform: the players complete before it
// are reported as at the end of the input, then the error is told on
// standard error, and the status is 2. Run against hockey.exe under wine
// too, whose reads fail the same way.
#include "dialogue.h"
#include "launch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace dialogue;

namespace {

// A descriptor whose reads give `text` and then fail with EIO: it reads this
// process's memory (/proc/self/mem) from where `text` stands, at the end of
// a page followed by one that no read can reach, a file's page beyond the
// file's end. The mapping stays for the rest of the tests.
int failing_after(const std::string &text, off_t &start) {
  const long page = sysconf(_SC_PAGESIZE);
  int file = memfd_create("one page", MFD_CLOEXEC);
  if (file < 0 || ftruncate(file, page) != 0) return -1;
  void *map =
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  close(file);
  if (map == MAP_FAILED) return -1;
  char *at = static_cast<char *>(map) + page - text.size();
  std::memcpy(at, text.data(), text.size());
  start = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(at));
  int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (memory >= 0 && lseek(memory, start, SEEK_SET) != start) {
    close(memory);
    return -1;
  }
  return memory;
}

struct Ran {
  std::string output, error;
  int status = -1;
};

// Runs the program on `in`, read from `from` on, its output and standard
// error kept. Under wine a start now and then fails before the program
// runs, ending with status 1 and no output, which the program never does:
// such a start is made again, once.
Ran run_on(int in, off_t from) {
  Ran ran;
  for (int attempt = 0; attempt < 2; ++attempt) {
    lseek(in, from, SEEK_SET);
    int out = memfd_create("output", MFD_CLOEXEC);
    int err = memfd_create("error", MFD_CLOEXEC);
    Launch launch;
    launch.environment = plain_environment;
    launch.in = in;
    launch.out = out;
    launch.err = err;
    launch.own_group = true;
    ran.status = wait_exit(start(launch));
    ran.output = file_contents(out);
    ran.error = file_contents(err);
    close(out);
    close(err);
    if (ran.status != 1 || !ran.output.empty()) break;
  }
  return ran;
}

TEST(ReadError, PlayersEnteredAreReportedThenTheErrorIsTold) {
  if (emulated())
    GTEST_SKIP() << "reads this process's memory, which under an emulator "
                    "is not where the process sees it";
  off_t start = 0;
  int in = failing_after(rui + "0\nAna 30 170", start);
  ASSERT_GE(in, 0) << std::strerror(errno);
  Ran ran = run_on(in, start);
  close(in);
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.output, banner + player(1) + name_prompt(2) + idade + altura +
                            peso + rui_report);
  const std::string told = "hockey: cannot read the input: ";
#ifdef HOCKEY_WINE
  // The system's own words, which are wine's: on one line.
  EXPECT_EQ(ran.error.rfind(told, 0), 0u) << ran.error;
  EXPECT_GT(ran.error.size(), told.size() + 1) << ran.error;
  EXPECT_EQ(ran.error.find('\n'), ran.error.size() - 1) << ran.error;
#else
  EXPECT_EQ(ran.error, told + "Input/output error\n");
#endif
}

} // namespace
