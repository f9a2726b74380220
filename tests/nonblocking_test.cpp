// Descriptors that another process has left non-blocking: the run waits for
// them as it would for blocking ones, and leaves their flags as it found
// them. The pauses are made certain by waiting until the program is asleep
// on the descriptor, or has ended.
#include "dialogue.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dialogue;

namespace {

// The program started with `in` and `out` as its descriptors 0 and 1; one
// that a failed check leaves running is killed with the test's end.
struct Started {
  pid_t pid;
  Started(int in, int out) {
    Launch launch;
    launch.environment = plain_environment;
    launch.in = in;
    launch.out = out;
    pid = start(launch);
  }
  Started(const Started &) = delete;
  Started &operator=(const Started &) = delete;
  // Waits for the end, as wait_exit does; its exit code.
  int wait() {
    int status = wait_exit(pid);
    pid = -1;
    return status;
  }
  ~Started() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// Waits until `pid` sleeps, which the program only does on a descriptor
// that is not ready, or has ended; a failure if it does neither within
// wait_ms.
testing::AssertionResult wait_asleep_or_ended(pid_t pid) {
  char state = '?';
  for (Wait wait(-1); !wait.over(); usleep(1000)) {
    state = state_of(pid);
    if (state == 'S' || state == 'Z') return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "awaited the program asleep on a descriptor, or ended; it was "
         << "still in state '" << state << "' after " << seconds(wait_ms);
}

// Everything written so far into the file `fd`, which stays where it is.
std::string contents(int fd) {
  std::string text;
  char buffer[1 << 16];
  for (ssize_t n; (n = pread(fd, buffer, sizeof buffer,
                             static_cast<off_t>(text.size()))) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Waits until the program has written `text` into the file `out`, or has
// ended. It fails, with the end of what the program wrote, once the program
// has slept for idle_ms with nothing new written (it sleeps only on its
// input, which is not to come before `text`), or after wait_ms.
testing::AssertionResult wait_shown(int out, pid_t pid,
                                    const std::string &text) {
  Wait wait(-1);
  std::string written;
  auto asleep_since = std::chrono::steady_clock::now();
  for (; !wait.over(); usleep(1000)) {
    char state = state_of(pid);
    std::string now = contents(out);
    if (now.find(text) != std::string::npos || state == 'Z')
      return testing::AssertionSuccess();
    if (state != 'S' || now != written) {
      asleep_since = std::chrono::steady_clock::now();
      written = now;
    } else if (std::chrono::steady_clock::now() - asleep_since >=
               std::chrono::milliseconds(idle_ms)) {
      return testing::AssertionFailure()
             << "awaited " << escaped(text)
             << "; the program sleeps on its input, and has written nothing "
                "new for "
             << seconds(idle_ms) << ". Its output ended with "
             << last_bytes(written);
    }
  }
  return testing::AssertionFailure()
         << "awaited " << escaped(text) << "; it did not come within "
         << wait.lasted() << ". The output ended with "
         << last_bytes(contents(out));
}

bool is_nonblocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

void make_nonblocking(int fd) {
  ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

// The first part of the input is in the pipe when the program starts; the
// rest comes once the program has shown `shown` and waits for more.
struct Cut {
  std::string first, rest, shown;
};

TEST(Nonblocking, InputPipeFilledInTwoPartsGivesTheBlockingRun) {
  const std::string whole = rui + "0\nAna 30 170 60 5 20 4 1 1\n";
  const Cut cuts[] = {
      {"", whole, name_prompt(1)},
      {"R", whole.substr(1), name_prompt(1)},
      {"Rui 25 18", whole.substr(9), altura},
      {rui, whole.substr(rui.size()), cont},
  };
  const Outcome blocking = run_hockey(whole);
  ASSERT_EQ(blocking.status, 0);
  for (const Cut &cut : cuts) {
    SCOPED_TRACE("first part \"" + cut.first + "\"");
    ASSERT_EQ(cut.first + cut.rest, whole);
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    make_nonblocking(pipe_fds[0]);
    ASSERT_TRUE(write_all(pipe_fds[1], cut.first));
    int out = memfd_create("output", MFD_CLOEXEC);
    Started program(pipe_fds[0], out);
    ASSERT_TRUE(wait_shown(out, program.pid, cut.shown));
    ASSERT_TRUE(wait_asleep_or_ended(program.pid));
    ASSERT_TRUE(write_all(pipe_fds[1], cut.rest));
    close(pipe_fds[1]);
    EXPECT_EQ(program.wait(), blocking.status);
    EXPECT_EQ(contents(out), blocking.output);
    EXPECT_TRUE(is_nonblocking(pipe_fds[0])) << "the flag is left as found";
    close(pipe_fds[0]);
    close(out);
  }
}

// A refusal storm: every negative age asks again, megabytes of prompts.
std::string storm() {
  std::string input = "Rui";
  for (int k = 0; k < 300000; ++k) input += " -1";
  return input + " 25 180 75 10 20 8 1 1\n";
}

TEST(Nonblocking, OutputPipeReadLateAndSlowlyGivesTheBlockingRun) {
  const std::string input = storm();
  const Outcome blocking = run_hockey(input);
  ASSERT_EQ(blocking.status, 0);
  ASSERT_GT(blocking.output.size(), 1u << 20);
  int in = memfd_create("input", MFD_CLOEXEC);
  ASSERT_TRUE(write_all(in, input));
  lseek(in, 0, SEEK_SET);
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  make_nonblocking(pipe_fds[1]);
  Started program(in, pipe_fds[1]);
  close(in);
  // The reader starts once the pipe is full, then takes a page at a time,
  // letting the pipe fill up again after every sixteenth.
  ASSERT_TRUE(wait_asleep_or_ended(program.pid));
  EXPECT_TRUE(is_nonblocking(pipe_fds[1])) << "the flag is left as found";
  close(pipe_fds[1]);
  std::string output;
  char page[4096];
  ssize_t n;
  for (int reads = 1; (n = read(pipe_fds[0], page, sizeof page)) > 0; ++reads) {
    output.append(page, static_cast<std::size_t>(n));
    if (reads % 16 == 0) {
      ASSERT_TRUE(wait_asleep_or_ended(program.pid));
    }
  }
  close(pipe_fds[0]);
  EXPECT_EQ(program.wait(), blocking.status);
  EXPECT_EQ(output.size(), blocking.output.size());
  EXPECT_TRUE(output == blocking.output) << "the same bytes";
}

} // namespace
