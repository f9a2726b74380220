// Ctrl-Z and fg at a terminal: while the program is stopped the terminal is
// as it was found; once it goes on, it is set for the program's own line
// editing again, and the question being answered is asked again, with what
// the program had received of its answer after it.
#include "dialogue.h"
#include "job_control.h"
#include "launch.h"
#include "pty_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dialogue;

namespace {

// The example report as an 80-column terminal shows it, each report on
// lines of its own.
std::string terminal_report(const std::string &nome) {
  return utf8(on_terminal(at_80_columns(example_report(nome)))) + "\r\n";
}

// How a terminal that takes control sequences shows a question asked again:
// alone on the cursor's line.
std::string asked_again(const std::string &prompt) {
  return "\r\033[K" + prompt;
}

// An answer to `prompt` typed in two parts, the program stopped and
// continued between them; then the next prompt is shown.
struct Answer {
  std::string prompt, first, rest, next_prompt;
};
const Answer age{idade, "2", "5\n", altura}, height{altura, "18", "0\n", peso};

// Starts the program and leaves it waiting for the first player's age.
void start_at_age(Job &job) {
  ASSERT_TRUE(start_job(job, {"TERM=xterm"}));
  ASSERT_EQ(job.found.c_iflag & IUTF8, 0u);
  ASSERT_TRUE(read_until(job, utf8(name_prompt(1))));
  termios now{};
  ASSERT_TRUE(read_job_settings(job, now));
  EXPECT_TRUE(same_settings(now, edited_by_the_program(job.found)))
      << "while it reads";
  type(job.pty, "Rui\n");
  ASSERT_TRUE(read_until(job, idade));
}

// Stops the program by `stop` in the middle of `answer`, once the program
// has echoed its start. While it is stopped, the shell may put back
// settings of its own, `put_back`, which the program then finds. Once it
// goes on, the question comes again with the answer's start after it, and
// the rest completes it.
void answer_across_a_stop(Job &job, const Answer &answer, int stop,
                          const termios *put_back = nullptr) {
  std::size_t from = job.pty.seen.size();
  type(job.pty, answer.first);
  ASSERT_TRUE(read_until(job, answer.first, from)) << "echoed";
  ASSERT_EQ(kill(job.program, stop), 0);
  ASSERT_TRUE(next_event(job, Event::stopped));
  termios now{};
  ASSERT_TRUE(read_job_settings(job, now));
  if (stop == SIGTSTP) {
    EXPECT_TRUE(same_settings(now, job.found)) << "after the stop";
  }
  if (put_back != nullptr) {
    ASSERT_EQ(tcsetattr(job.pty.master, TCSANOW, put_back), 0);
    job.found = *put_back;
  }
  from = job.pty.seen.size();
  ASSERT_EQ(kill(job.program, SIGCONT), 0);
  ASSERT_TRUE(next_event(job, Event::continued));
  ASSERT_TRUE(read_until(job, asked_again(answer.prompt) + answer.first, from))
      << "the question is asked again, what was typed of it after it";
  from = job.pty.seen.size();
  type(job.pty, answer.rest);
  ASSERT_TRUE(read_until(job, answer.next_prompt, from));
  EXPECT_EQ(job.pty.seen.substr(from),
            answer.rest.substr(0, answer.rest.size() - 1) + "\r\n" +
                answer.next_prompt)
      << "the same answer was awaited";
  ASSERT_TRUE(read_job_settings(job, now));
  EXPECT_TRUE(same_settings(now, edited_by_the_program(job.found)))
      << "after continue";
}

// Enters the rest of the first player and a second one whose name needs
// erase to take a whole "ã"; both tie, and the terminal ends as found.
void finish_two_players(Job &job) {
  type(job.pty, "75 10 20 8 1 0\n");
  ASSERT_TRUE(read_until(job, utf8(name_prompt(2))));
  type(job.pty, "Joã\177ao 25 180 75 10 20 8 1 1\n");
  int status = -1;
  ASSERT_TRUE(next_event(job, Event::ended, &status));
  EXPECT_EQ(status, 0);
  termios now{};
  ASSERT_TRUE(read_job_settings(job, now));
  EXPECT_TRUE(same_settings(now, job.found)) << "at the end";
  EXPECT_NE(job.pty.seen.find(terminal_report("Rui") + terminal_report("Joao")),
            std::string::npos)
      << job.pty.seen;
}

// Two answers, each typed across a stop and a continue, then a second
// player: after each stop the terminal is as found, after each continue it
// is set for the run again and the question asked again, and the run ends
// with the terminal as found.
struct Stops {
  const char *name;
  int stop; // the signal that stops the program, SIGTSTP or SIGSTOP
  // While the program is stopped the first time: settings put back by the
  // shell, as found; or changed by the operator (stty -echoctl); or none.
  enum { nothing, as_found, echoctl_off } first_put_back;
  bool second_put_back_as_found; // the shell does so the second time too
};

// Names the case in the test's name and in a failure.
void PrintTo(const Stops &c, std::ostream *out) {
  *out << c.name;
}

class AnswersAcrossStops : public testing::TestWithParam<Stops> {};

TEST_P(AnswersAcrossStops, LeaveTheTerminalAsFoundAndSetItAgain) {
  const Stops &c = GetParam();
  Job job;
  ASSERT_NO_FATAL_FAILURE(start_at_age(job));
  termios shell = job.found, changed = job.found;
  changed.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  const termios *first = c.first_put_back == Stops::as_found      ? &shell
                         : c.first_put_back == Stops::echoctl_off ? &changed
                                                                  : nullptr;
  ASSERT_NO_FATAL_FAILURE(answer_across_a_stop(job, age, c.stop, first));
  ASSERT_NO_FATAL_FAILURE(answer_across_a_stop(
      job, height, c.stop, c.second_put_back_as_found ? &shell : nullptr));
  finish_two_players(job);
}

INSTANTIATE_TEST_SUITE_P(
    StopContinue, AnswersAcrossStops,
    testing::Values(
        // Ctrl-Z's signal, which the program catches: it puts the terminal
        // back before it stops.
        Stops{"Sigtstp", SIGTSTP, Stops::nothing, false},
        // A stop the program cannot catch leaves the run's settings; a
        // shell puts back its own when its job stops, and the continue
        // must set the run's again.
        Stops{"SigstopAndTheShellPutsBackItsSettings", SIGSTOP, Stops::as_found,
              true},
        // Stopped and continued by someone other than the shell (kill
        // -STOP, kill -CONT): the run's settings are still there at the
        // continue, nothing is taken as found, and the end puts back the
        // settings found at the start.
        Stops{"SigstopAndNothingPutBack", SIGSTOP, Stops::nothing, false},
        // The operator changes a setting while the program is stopped
        // (stty -echoctl): the run goes on with it, and leaves it so at the
        // end.
        Stops{"SigtstpAndASettingChanged", SIGTSTP, Stops::echoctl_off, false}),
    [](const testing::TestParamInfo<Stops> &info) { return info.param.name; });

// Ctrl-Z in the middle of an answer. Typed with it, before the program
// has received them, keys are thrown away by the terminal, as its own line
// editing throws away a half-typed line: the question comes again alone.
// What the program has received and shown is kept, and comes again after
// the question, to be finished.
TEST(StopContinue, HalfTypedAnswerAtCtrlZ) {
  const struct {
    const char *what;
    std::string before, shown_again, after;
  } cases[] = {
      {"typed with Ctrl-Z", "7", "", "25 180 75 10 20 8 1 1\n"},
      {"received before Ctrl-Z", "2", "2", "5 180 75 10 20 8 1 1\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Job job;
    ASSERT_NO_FATAL_FAILURE(start_at_age(job));
    std::size_t from = job.pty.seen.size();
    if (c.shown_again.empty()) {
      type(job.pty, c.before + "\032");
    } else {
      type(job.pty, c.before);
      ASSERT_TRUE(read_until(job, c.before, from));
      type(job.pty, "\032");
    }
    ASSERT_TRUE(next_event(job, Event::stopped));
    ASSERT_TRUE(read_until(job, "^Z", from));
    from = job.pty.seen.size();
    ASSERT_EQ(kill(job.program, SIGCONT), 0);
    ASSERT_TRUE(next_event(job, Event::continued));
    ASSERT_TRUE(read_until(job, asked_again(idade), from));
    type(job.pty, c.after);
    int status = -1;
    ASSERT_TRUE(next_event(job, Event::ended, &status));
    EXPECT_EQ(status, 0);
    const std::string shown = job.pty.seen.substr(from);
    EXPECT_EQ(shown.rfind(asked_again(idade) + c.shown_again +
                              c.after.substr(0, c.after.size() - 1) + "\r\n",
                          0),
              0u)
        << shown;
    EXPECT_NE(shown.find(terminal_report("Rui")), std::string::npos) << shown;
  }
}

// Ctrl-Z and fg at the first question: the question alone comes again,
// not the greeting before it.
TEST(StopContinue, StopAtTheFirstQuestionAsksItAlone) {
  Job job;
  ASSERT_TRUE(start_job(job, {"TERM=xterm"}));
  ASSERT_TRUE(read_until(job, utf8(name_prompt(1))));
  type(job.pty, "\032");
  ASSERT_TRUE(next_event(job, Event::stopped));
  ASSERT_TRUE(read_until(job, "^Z"));
  std::size_t from = job.pty.seen.size();
  ASSERT_EQ(kill(job.program, SIGCONT), 0);
  ASSERT_TRUE(next_event(job, Event::continued));
  ASSERT_TRUE(read_until(job, asked_again(utf8(name_prompt(1))), from));
  type(job.pty, "\004");
  ASSERT_TRUE(next_event(job, Event::ended));
  EXPECT_EQ(job.pty.seen.substr(from, job.pty.seen.rfind("\r\n") - from),
            asked_again(utf8(name_prompt(1))))
      << "the question alone, once";
  const std::string greeting = utf8(banner.substr(0, banner.size() - 1));
  EXPECT_EQ(job.pty.seen.find(greeting), job.pty.seen.rfind(greeting))
      << "the greeting once";
}

// Answers typed ahead are taken without a wait: a stop at the question
// after them asks that one again, and none of those before it.
TEST(StopContinue, StopAfterAnswersTypedAheadAsksOnlyTheLastQuestion) {
  Job job;
  ASSERT_NO_FATAL_FAILURE(start_at_age(job));
  std::size_t from = job.pty.seen.size();
  type(job.pty, "25 180 75\n");
  ASSERT_TRUE(read_until(job, golos, from));
  from = job.pty.seen.size();
  type(job.pty, "\032");
  ASSERT_TRUE(next_event(job, Event::stopped));
  // The terminal echoes the key after it has sent the stop, and the shell
  // may see the stop first.
  ASSERT_TRUE(read_until(job, "^Z", from));
  from = job.pty.seen.size();
  ASSERT_EQ(kill(job.program, SIGCONT), 0);
  ASSERT_TRUE(next_event(job, Event::continued));
  ASSERT_TRUE(read_until(job, asked_again(golos), from));
  type(job.pty, "10 20 8 1 1\n");
  int status = -1;
  ASSERT_TRUE(next_event(job, Event::ended, &status));
  EXPECT_EQ(status, 0);
  std::string after = job.pty.seen.substr(from);
  EXPECT_EQ(after.rfind(asked_again(golos) + "10 20 8 1 1\r\n", 0), 0u)
      << after;
}

// Straight under forkpty the program's process group is orphaned, and the
// system does not carry out its stop: Ctrl-Z puts the terminal back, and the
// run must take it up again at once.
TEST(StopContinue, StopThatIsNotCarriedOutKeepsTheRunsSettings) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, utf8(name_prompt(1))));
  type(s, "\032Rui\n");
  ASSERT_TRUE(read_until(s, idade));
  termios now{};
  ASSERT_EQ(tcgetattr(s.master, &now), 0);
  EXPECT_TRUE(same_settings(now, edited_by_the_program(s.found)));
  type(s, "25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0) << s.seen;
  EXPECT_NE(s.seen.find(terminal_report("Rui")), std::string::npos) << s.seen;
}

// Where the terminal edits the line itself (the output in a file) and has
// IUTF8 already, the flag is the operator's: a continue after it was
// cleared (stty -iutf8) does not set it again.
TEST(StopContinue, TerminalThatHadIutf8IsLeftAsTheOperatorSetsIt) {
  int out = memfd_create("output", MFD_CLOEXEC);
  ASSERT_GE(out, 0);
  PtyStart start;
  start.environment = {"TERM=xterm"};
  start.iutf8 = true;
  PtySession s = start_reading(start, out);
  type(s, "Rui\n");
  ASSERT_TRUE(read_until(s, "Rui\r\n"));
  termios cleared = s.found;
  cleared.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
  ASSERT_EQ(tcsetattr(s.master, TCSANOW, &cleared), 0);
  ASSERT_EQ(kill(s.pid, SIGCONT), 0);
  type(s, "25\n");
  ASSERT_TRUE(read_until(s, "25\r\n"));
  EXPECT_FALSE(has_iutf8(s)) << "set again by the continue";
  type(s, "180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_EQ(s.at_end.c_iflag & IUTF8, 0u);
  std::string output = file_contents(out);
  close(out);
  EXPECT_NE(output.find(rui_report), std::string::npos) << output;
}

// A stopped job that is killed, as a shell does it: SIGTERM, then SIGCONT.
TEST(StopContinue, EndedWhileStoppedLeavesTheTerminalAsFound) {
  Job job;
  ASSERT_NO_FATAL_FAILURE(start_at_age(job));
  ASSERT_EQ(kill(job.program, SIGTSTP), 0);
  ASSERT_TRUE(next_event(job, Event::stopped));
  ASSERT_EQ(kill(job.program, SIGTERM), 0);
  ASSERT_EQ(kill(job.program, SIGCONT), 0);
  // The continue is reported before the end, unless the end overtakes it.
  int status = -1;
  testing::AssertionResult continued =
      next_event(job, Event::continued, &status);
  if (continued) {
    ASSERT_TRUE(next_event(job, Event::ended, &status));
  } else {
    ASSERT_TRUE(job.ended) << continued.message();
  }
  EXPECT_EQ(status, 128 + SIGTERM);
  termios now{};
  ASSERT_TRUE(read_job_settings(job, now));
  EXPECT_TRUE(same_settings(now, job.found));
}

// A continue that comes after the program has looked whether it was
// continued, and before its wait for the keyboard has begun, is not lost:
// the wait ends and the question is asked again. gdb stops the program at
// the start of its wait, the look already behind it, and lets it go on
// with a SIGCONT, which arrives there.
TEST(StopContinue, ContinueJustBeforeTheWaitAsksAgain) {
  const char gdb[] = "/usr/bin/gdb";
  if (emulated() || access(gdb, X_OK) != 0)
    GTEST_SKIP() << "needs gdb, on the machine's own processor";
  PtySession s = start_on_pty({"TERM=xterm", "LANG=C.UTF-8"});
  ASSERT_TRUE(read_until(s, utf8(name_prompt(1))));
  type(s, "Rui\n");
  ASSERT_TRUE(read_until(s, utf8(idade)));
  const std::string pid = std::to_string(s.pid);
  int said[2];
  ASSERT_EQ(pipe2(said, O_CLOEXEC), 0);
  pid_t debugger = fork();
  if (debugger == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(said[1], 1);
    dup2(null, 2);
    execl(gdb, gdb, "-q", "-nx", "-batch", "-p", pid.c_str(), "-ex",
          "break pselect", "-ex", "echo armed\\n", "-ex", "continue", "-ex",
          "queue-signal SIGCONT", "-ex", "detach",
          static_cast<char *>(nullptr));
    _exit(127);
  }
  close(said[1]);
  ASSERT_GT(debugger, 0);
  // The breakpoint is set once gdb says so, and the program goes on once
  // it sleeps again.
  std::string told;
  char buffer[256];
  for (ssize_t n; told.find("armed") == std::string::npos &&
                  (n = read(said[0], buffer, sizeof buffer)) > 0;)
    told.append(buffer, static_cast<std::size_t>(n));
  close(said[0]);
  if (told.find("armed") == std::string::npos) {
    wait_exit(debugger);
    GTEST_SKIP() << "gdb cannot attach to the program here: " << told;
  }
  for (Wait wait(s.pid); state_of(s.pid) != 'S'; usleep(1000))
    ASSERT_FALSE(wait.over()) << "gdb never let the program go on";
  // The age is read, the height asked, and the next wait is where gdb stops.
  const std::size_t from = s.seen.size();
  type(s, "25\n");
  EXPECT_EQ(wait_exit(debugger), 0);
  EXPECT_TRUE(read_until(s, asked_again(utf8(altura)), from));
  type(s, "180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
}

} // namespace
