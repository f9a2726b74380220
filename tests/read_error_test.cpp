// A read error, the same on every platform: the players complete before it
// are reported as at the end of the input, then the error is told on
// standard error, and the status is 2. Run against hockey.exe under wine
// too, whose reads fail the same way.
#include "dialogue.h"
#include "messages.h"
#include "redirected_run.h"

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

TEST(ReadError, PlayersEnteredAreReportedThenTheErrorIsTold) {
  if (emulated())
    GTEST_SKIP() << "reads this process's memory, which under an emulator "
                    "is not where the process sees it";
  off_t start = 0;
  int in = failing_after(rui + "0\nAna 30 170", start);
  ASSERT_GE(in, 0) << std::strerror(errno);
  ASSERT_EQ(lseek(in, start, SEEK_SET), start);
  Outcome ran = run_hockey_with(in);
  close(in);
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.output, banner + player(1) + name_prompt(2) + idade + altura +
                            peso + rui_report);
  const std::string &told = messages::read_failure;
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
