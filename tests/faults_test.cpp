// Faults made on purpose: reads, writes and terminal calls that fail under
// strace's fault injection, a reader that has gone, a limit on a file's
// size. No failure passes for success, and none that can pass fails.
#include "dialogue.h"
#include "messages.h"
#include "pty_session.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace dialogue;
using namespace messages;

namespace {

const char strace[] = "/usr/bin/strace";

// Runs the program behind `prefix` (a command that ends by running the one
// after it), with `arguments`, on `input` from a file; the output goes to
// `output_fd`, or is kept if that is -1. Standard error is a pipe, which no
// limit on a file's size reaches.
Outcome run(const std::vector<std::string> &prefix,
            const std::vector<std::string> &arguments, std::string_view input,
            int output_fd = -1) {
  Launch launch;
  launch.prefix = prefix;
  launch.arguments = arguments;
  launch.environment = {"TERM=xterm"};
  launch.out = output_fd;
  return run_redirected(launch, input);
}

// The command that runs the next one with each of `faults` injected.
std::vector<std::string> injecting(const std::vector<std::string> &faults) {
  std::vector<std::string> command = {strace, "-qq", "-o", "/dev/null"};
  for (const std::string &fault : faults)
    command.insert(command.end(), {"-e", "inject=" + fault});
  return command;
}

// strace counts every read and write: those that the sanitizers' runtime
// makes at start would take the faults meant for the program's own, and
// LeakSanitizer refuses to run under it.
#ifdef HOCKEY_SANITIZED
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

#define NEED_STRACE()                                                          \
  if (emulated() || sanitized || access(strace, X_OK) != 0)                    \
  GTEST_SKIP() << "needs strace, on the machine's own processor, and a "       \
                  "program without the sanitizers"

const std::string one_player = rui + "1\n";

TEST(Injected, AnswersToOptionsWriteThroughInterruptionsAndWaits) {
  NEED_STRACE();
  for (const char *fault :
       {"write:error=EINTR:when=1", "write:error=EAGAIN:when=1"})
    for (const char *option : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(option) + " " + fault);
      Outcome ran = run(injecting({fault}), {option}, "");
      EXPECT_EQ(ran.status, 0);
      EXPECT_EQ(ran.error, "");
      EXPECT_EQ(ran.output, run({}, {option}, "").output);
    }
  EXPECT_EQ(run({}, {"--help"}, "").output.rfind(usage_start, 0), 0u);
}

TEST(Injected, FailureMessageWritesThroughAnInterruption) {
  NEED_STRACE();
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  // The first write is the output's, the second the message's.
  Outcome ran =
      run(injecting({"write:error=EINTR:when=2"}), {}, one_player, full);
  close(full);
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.error, write_failure + "No space left on device\n");
}

// The players complete before a read error are reported as at the end of
// input; then the error is told, and the status is 2.
TEST(Injected, ReadErrorIsToldAfterTheReport) {
  NEED_STRACE();
  const struct {
    const char *fault, *reason;
    std::string input, read; // the input, and what of it is read before
  } cases[] = {
      {"read:error=EIO:when=1", "Input/output error", one_player, ""},
      {"read:error=ECONNRESET:when=2", "Connection reset by peer",
       rui + "0\nAna 30 170", rui + "0\nAna 30 170"},
      {"read:error=EISDIR:when=2", "Is a directory", rui + "0\n", rui + "0\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fault);
    Outcome ran = run(injecting({c.fault}), {}, c.input);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.error, read_failure + c.reason + "\n");
    EXPECT_EQ(ran.output, run({}, {}, c.read).output);
  }
}

TEST(Injected, PollThatCanPassIsRetriedAndAnyOtherIsAReadError) {
  NEED_STRACE();
  const std::string again = "read:error=EAGAIN:when=1";
  for (const char *error : {"EINTR", "EAGAIN", "ENOMEM"}) {
    SCOPED_TRACE(error);
    std::string fault = std::string("poll,ppoll:error=") + error + ":when=1";
    Outcome ran = run(injecting({again, fault}), {}, one_player);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.error, "");
    EXPECT_EQ(ran.output, banner + player(1) + rui_report);
  }
  Outcome ran =
      run(injecting({again, "poll,ppoll:error=EINVAL:when=1"}), {}, one_player);
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.error, read_failure + "Invalid argument\n");
}

// The program at a terminal behind `prefix`, answering one player: what
// the terminal showed and its settings at the end; and whether the program
// had the terminal set for its own editing while it read.
PtySession at_a_terminal(const std::vector<std::string> &prefix,
                         bool *edited = nullptr) {
  PtyStart start;
  start.environment = {"TERM=xterm", "LANG=C.UTF-8"};
  start.prefix = prefix;
  PtySession s = start_on_pty_with(start);
  EXPECT_TRUE(read_until(s, utf8(name_prompt(1))));
  if (edited != nullptr) *edited = edits_the_line(s);
  type(s, one_player);
  EXPECT_EQ(finish(s), 0);
  return s;
}

// How many ioctl calls the program makes in `run`, a run behind a prefix.
template <typename Run> long ioctl_calls(Run run) {
  // A listing of this process's own: the tests run side by side.
  const std::string calls =
      temporary_directory() + "/hockey-ioctl-calls-" + std::to_string(getpid());
  run(std::vector<std::string>{strace, "-qq", "-o", calls, "-e", "trace=ioctl",
                               "-e", "signal=none"});
  int listing = open(calls.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(listing, 0);
  std::string listed = listing >= 0 ? file_contents(listing) : "";
  close(listing);
  unlink(calls.c_str());
  return std::count(listed.begin(), listed.end(), '\n');
}

// Every call the program makes on its terminal (ioctl: whether a stream is
// a terminal, its settings read and set, its width, its foreground group,
// the discarding of what was typed ahead), interrupted in turn: each is
// made again, and the run is the one without the fault, the terminal set
// for the program's own editing while it reads, its screen the same and
// the terminal left as found.
TEST(Injected, InterruptedTerminalCallsAreMadeAgain) {
  NEED_STRACE();
  const long count = ioctl_calls(
      [](const std::vector<std::string> &prefix) { at_a_terminal(prefix); });
  ASSERT_GE(count, 8);
  const PtySession plain = at_a_terminal({});
  for (long when = 1; when <= count; ++when) {
    SCOPED_TRACE("the ioctl call " + std::to_string(when));
    bool edited = false;
    PtySession s = at_a_terminal(
        injecting({"ioctl:error=EINTR:when=" + std::to_string(when)}), &edited);
    EXPECT_TRUE(edited);
    EXPECT_EQ(s.seen, plain.seen);
    EXPECT_TRUE(left_as_found(s));
  }
}

// The program behind `prefix` with its input alone at a terminal, which
// edits the line itself, and its output in a file, answering one player:
// the output, the terminal's settings at the end, and whether IUTF8 was
// set while the program read.
struct AloneAtATerminal {
  std::string output;
  bool left_as_found = false;
  bool iutf8_while_reading = false;
};

AloneAtATerminal
input_alone_at_a_terminal(const std::vector<std::string> &prefix) {
  AloneAtATerminal ran;
  int out = memfd_create("output", MFD_CLOEXEC);
  EXPECT_GE(out, 0);
  PtyStart start;
  start.environment = {"TERM=xterm", "LANG=C.UTF-8"};
  start.prefix = prefix;
  start.output_fd = out;
  PtySession s = start_on_pty_with(start);
  // The first question goes out as the program first waits for the keyboard.
  for (Wait wait(s.pid);
       file_contents(out).find(name_prompt(1)) == std::string::npos;
       usleep(1000))
    if (wait.over()) {
      ADD_FAILURE() << "the program never asked for a name";
      break;
    }
  ran.iutf8_while_reading = has_iutf8(s);
  type(s, one_player);
  EXPECT_EQ(finish(s), 0);
  ran.left_as_found = left_as_found(s);
  ran.output = file_contents(out);
  close(out);
  return ran;
}

// The same where only the input is a terminal, which keeps its own line
// editing with IUTF8 set for the run: every call interrupted in turn, IUTF8
// is set while the program reads and put back after, and the output is
// the one without the fault.
TEST(Injected, InterruptedTerminalCallsAreMadeAgainWhereOnlyInputIsATerminal) {
  NEED_STRACE();
  const AloneAtATerminal plain = input_alone_at_a_terminal({});
  ASSERT_TRUE(plain.iutf8_while_reading);
  const long count = ioctl_calls(input_alone_at_a_terminal);
  ASSERT_GE(count, 9);
  for (long when = 1; when <= count; ++when) {
    SCOPED_TRACE("the ioctl call " + std::to_string(when));
    const AloneAtATerminal ran = input_alone_at_a_terminal(
        injecting({"ioctl:error=EINTR:when=" + std::to_string(when)}));
    EXPECT_TRUE(ran.iutf8_while_reading);
    EXPECT_EQ(ran.output, plain.output);
    EXPECT_TRUE(ran.left_as_found);
  }
}

// A reader that has gone ends the run by SIGPIPE, quietly, as it ends the
// standard tools; where the caller ignores SIGPIPE it is a write error.
TEST(Faults, BrokenPipeEndsTheRunQuietlyUnlessSigpipeIsIgnored) {
  const std::vector<std::string> ignoring = {"/bin/sh", "-c",
                                             "trap '' PIPE; exec \"$@\"", "sh"};
  for (const auto &arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--help"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    int gone[2];
    ASSERT_EQ(pipe2(gone, O_CLOEXEC), 0);
    close(gone[0]);
    Outcome quiet = run({}, arguments, one_player, gone[1]);
    EXPECT_EQ(quiet.status, 128 + SIGPIPE);
    EXPECT_EQ(quiet.error, "");
    Outcome told = run(ignoring, arguments, one_player, gone[1]);
    EXPECT_EQ(told.status, 2);
    EXPECT_EQ(told.error, write_failure + "Broken pipe\n");
    close(gone[1]);
  }
}

TEST(Faults, FileSizeLimitIsAWriteError) {
  const std::vector<std::string> limited = {"/bin/sh", "-c",
                                            "ulimit -f 0; exec \"$@\"", "sh"};
  for (const auto &arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--version"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    int file = memfd_create("output", MFD_CLOEXEC);
    Outcome ran = run(limited, arguments, one_player, file);
    close(file);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.error, write_failure + "File too large\n");
  }
}

// Redirected input that starts with UTF-8's byte-order mark is UTF-8,
// whatever --encoding says; one that starts with UTF-16's is refused. A
// file's mark is read as the run starts, a pipe's at its first read, after
// the first question.

// Runs the program on `input` through a pipe.
Outcome piped(std::string_view input) {
  return run_hockey_fed([&](int fd) { write_all(fd, input); });
}

TEST(Marks, Utf8MarkIsSkippedAndMakesTheInputUtf8) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string ze = "Z\xC3\xA9 25 180 75 10 20 8 1 1\n";
  const std::string ze_report = example_report("Z\202");
  Outcome cp850 = run({}, {}, mark + ze);
  EXPECT_EQ(cp850.output, banner + player(1) + ze_report);
  EXPECT_EQ(cp850.status, 0);
  Outcome utf_8 = run({}, {"--encoding=utf-8"}, mark + ze);
  EXPECT_EQ(utf_8.output, utf8(banner + player(1) + ze_report));
  EXPECT_EQ(utf_8.status, 0);
  Outcome pipe = piped(mark + ze);
  EXPECT_EQ(pipe.output, cp850.output);
  EXPECT_EQ(pipe.status, 0);
  // Anywhere else the same bytes are read as code page 850 bytes.
  Outcome later = run({}, {}, "Z" + mark + " 25 180 75 10 20 8 1 1\n");
  EXPECT_NE(later.output.find("do Z\xEF\xBB\xBF com"), std::string::npos);
}

// A writer that sends the mark alone, and the rest once the program has
// read it: the first read holds the mark and nothing else, and the input
// goes on after it.
TEST(Marks, Utf8MarkAloneInTheFirstReadIsFollowedByTheRest) {
  const std::string ze = "Z\xC3\xA9 25 180 75 10 20 8 1 1\n";
  Outcome ran = run_hockey_fed([&](int fd) {
    write_all(fd, "\xEF\xBB\xBF");
    for (int waiting = 1; waiting > 0; usleep(1000))
      ASSERT_EQ(ioctl(fd, FIONREAD, &waiting), 0);
    usleep(20'000); // the program waits for more
    write_all(fd, ze);
  });
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.output, banner + player(1) + example_report("Z\202"));
}

TEST(Marks, Utf16FileIsRefusedBeforeAnythingIsWrittenAPipeAfterTheQuestion) {
  for (const std::string mark : {"\xFF\xFE", "\xFE\xFF"}) {
    SCOPED_TRACE(testing::PrintToString(mark));
    const std::string input = mark + std::string("R\0u\0i\0 \0", 8);
    Outcome file = run({}, {}, input), pipe = piped(input);
    for (const Outcome *ran : {&file, &pipe}) {
      EXPECT_EQ(ran->status, 2);
      EXPECT_EQ(ran->error, utf16_input);
    }
    EXPECT_EQ(file.output, "");
    EXPECT_EQ(pipe.output, banner + name_prompt(1));
  }
}

} // namespace
