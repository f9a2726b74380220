// Ctrl-Z and fg at a terminal: while the program is stopped the terminal is
// as it was found; once it goes on, its erase takes whole UTF-8 characters
// again, and the question being answered is asked again.
#include "dialogue.h"
#include "job_control.h"
#include "pty_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

const std::string name_prompt = "Digite o nome do 1º jogador: ";
const std::string second_name_prompt = "Digite o nome do 2º jogador: ";
const std::string age_prompt = "Digite a idade do jogador:";
const std::string height_prompt = "Digite a altura(cm):";
const std::string weight_prompt = "Digite peso(kg):";

// The example report as an 80-column terminal shows it, each report on
// lines of its own.
std::string report(const std::string &nome) {
  using namespace dialogue;
  return utf8(on_terminal(at_80_columns(example_report(nome)))) + "\r\n";
}

termios with_iutf8(termios t) {
  t.c_iflag |= IUTF8;
  return t;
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
const Answer age{age_prompt, "2", "5\n", height_prompt},
    height{height_prompt, "18", "0\n", weight_prompt};

// Starts the program and leaves it waiting for the first player's age.
void start_at_age(Job &job) {
  ASSERT_TRUE(start_job(job, {"TERM=xterm"}));
  ASSERT_EQ(job.found.c_iflag & IUTF8, 0u);
  ASSERT_TRUE(read_until(job.pty, name_prompt));
  termios now{};
  ASSERT_TRUE(read_job_settings(job, now));
  EXPECT_TRUE(same_settings(now, with_iutf8(job.found))) << "while it reads";
  type(job.pty, "Rui\n");
  ASSERT_TRUE(read_until(job.pty, age_prompt));
}

// Stops the program by `stop` in the middle of `answer`. While it is
// stopped, the shell may put back settings of its own, `put_back`, which
// the program then finds.
void answer_across_a_stop(Job &job, const Answer &answer, int stop,
                          const termios *put_back = nullptr) {
  std::size_t from = job.pty.seen.size();
  type(job.pty, answer.first);
  ASSERT_TRUE(read_until(job.pty, answer.first, from)) << "echoed";
  ASSERT_EQ(kill(job.program, stop), 0);
  ASSERT_EQ(next_event(job), Event::stopped);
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
  ASSERT_EQ(next_event(job), Event::continued);
  ASSERT_TRUE(read_until(job.pty, asked_again(answer.prompt), from))
      << "the question is asked again";
  from = job.pty.seen.size();
  type(job.pty, answer.rest);
  ASSERT_TRUE(read_until(job.pty, answer.next_prompt, from));
  EXPECT_EQ(job.pty.seen.substr(from),
            answer.rest.substr(0, answer.rest.size() - 1) + "\r\n" +
                answer.next_prompt)
      << "the same answer was awaited";
  ASSERT_TRUE(read_job_settings(job, now));
  EXPECT_TRUE(same_settings(now, with_iutf8(job.found))) << "after continue";
}

// Enters the rest of the first player and a second one whose name needs
// erase to take a whole "ã"; both tie, and the terminal ends as found.
void finish_two_players(Job &job) {
  type(job.pty, "75 10 20 8 1 0\n");
  ASSERT_TRUE(read_until(job.pty, second_name_prompt));
  type(job.pty, "Joã\177ao 25 180 75 10 20 8 1 1\n");
  int status = -1;
  ASSERT_EQ(next_event(job, &status), Event::ended);
  EXPECT_EQ(status, 0);
  termios now{};
  ASSERT_TRUE(read_job_settings(job, now));
  EXPECT_TRUE(same_settings(now, job.found)) << "at the end";
  EXPECT_NE(job.pty.seen.find(report("Rui") + report("Joao")),
            std::string::npos)
      << job.pty.seen;
}

TEST(StopContinue, StopPutsTheTerminalBackAndContinueSetsIutf8Again) {
  Job job;
  ASSERT_NO_FATAL_FAILURE(start_at_age(job));
  ASSERT_NO_FATAL_FAILURE(answer_across_a_stop(job, age, SIGTSTP));
  ASSERT_NO_FATAL_FAILURE(answer_across_a_stop(job, height, SIGTSTP));
  finish_two_players(job);
}

// Ctrl-Z in the middle of an answer: the terminal throws the half-typed
// line away, and once the run goes on, the question is asked again and the
// answer typed whole. Where the terminal has IUTF8 already, the stop is not
// caught, and the continue still asks again.
TEST(StopContinue, CtrlZInTheMiddleOfAnAnswerAsksTheQuestionAgain) {
  for (tcflag_t flags : {tcflag_t{0}, tcflag_t{IUTF8}}) {
    SCOPED_TRACE(flags != 0 ? "with IUTF8" : "without IUTF8");
    Job job;
    ASSERT_TRUE(start_job(job, {"TERM=xterm"}, flags));
    ASSERT_TRUE(read_until(job.pty, name_prompt));
    type(job.pty, "Rui\n");
    ASSERT_TRUE(read_until(job.pty, age_prompt));
    type(job.pty, "7\032");
    ASSERT_EQ(next_event(job), Event::stopped);
    std::size_t from = job.pty.seen.size();
    ASSERT_EQ(kill(job.program, SIGCONT), 0);
    ASSERT_EQ(next_event(job), Event::continued);
    ASSERT_TRUE(read_until(job.pty, asked_again(age_prompt), from));
    type(job.pty, "25 180 75 10 20 8 1 1\n");
    int status = -1;
    ASSERT_EQ(next_event(job, &status), Event::ended);
    EXPECT_EQ(status, 0);
    EXPECT_NE(job.pty.seen.find(report("Rui")), std::string::npos)
        << job.pty.seen;
  }
}

// Answers typed ahead are taken without a wait: a stop at the question
// after them asks that one again, and none of those before it.
TEST(StopContinue, StopAfterAnswersTypedAheadAsksOnlyTheLastQuestion) {
  Job job;
  ASSERT_NO_FATAL_FAILURE(start_at_age(job));
  std::size_t from = job.pty.seen.size();
  type(job.pty, "25 180 75\n");
  const std::string golos_prompt = "Digite os golos do ultimo campeonato :";
  ASSERT_TRUE(read_until(job.pty, golos_prompt, from));
  type(job.pty, "\032");
  ASSERT_EQ(next_event(job), Event::stopped);
  from = job.pty.seen.size();
  ASSERT_EQ(kill(job.program, SIGCONT), 0);
  ASSERT_EQ(next_event(job), Event::continued);
  ASSERT_TRUE(read_until(job.pty, asked_again(golos_prompt), from));
  type(job.pty, "10 20 8 1 1\n");
  int status = -1;
  ASSERT_EQ(next_event(job, &status), Event::ended);
  EXPECT_EQ(status, 0);
  std::string after = job.pty.seen.substr(from);
  EXPECT_EQ(after.rfind(asked_again(golos_prompt) + "10 20 8 1 1\r\n", 0), 0u)
      << after;
}

// A stop the program cannot catch leaves IUTF8 on; a shell puts back its
// own settings when its job stops, and the continue must set IUTF8 again.
TEST(StopContinue, ContinueAfterAnUncaughtStopSetsIutf8Again) {
  Job job;
  ASSERT_NO_FATAL_FAILURE(start_at_age(job));
  const termios shell = job.found;
  ASSERT_NO_FATAL_FAILURE(answer_across_a_stop(job, age, SIGSTOP, &shell));
  ASSERT_NO_FATAL_FAILURE(answer_across_a_stop(job, height, SIGSTOP, &shell));
  finish_two_players(job);
}

// Stopped and continued by someone other than the shell (kill -STOP, kill
// -CONT): IUTF8 is still set at the continue, nothing is taken as found,
// and the end puts back the settings found at the start, without IUTF8.
TEST(StopContinue, ContinueWhileIutf8IsStillSetKeepsTheSettingsFound) {
  Job job;
  ASSERT_NO_FATAL_FAILURE(start_at_age(job));
  ASSERT_NO_FATAL_FAILURE(answer_across_a_stop(job, age, SIGSTOP));
  ASSERT_NO_FATAL_FAILURE(answer_across_a_stop(job, height, SIGSTOP));
  finish_two_players(job);
}

// The operator changes a setting while the program is stopped (stty
// -echoctl): the run goes on with it, and leaves it so at the end.
TEST(StopContinue, SettingsChangedWhileStoppedAreKeptAtTheEnd) {
  Job job;
  ASSERT_NO_FATAL_FAILURE(start_at_age(job));
  termios changed = job.found;
  changed.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  ASSERT_NO_FATAL_FAILURE(answer_across_a_stop(job, age, SIGTSTP, &changed));
  ASSERT_NO_FATAL_FAILURE(answer_across_a_stop(job, height, SIGTSTP));
  finish_two_players(job);
}

// Straight under forkpty the program's process group is orphaned, and the
// system does not carry out its stop: Ctrl-Z puts the terminal back, and the
// run must take it up again at once.
TEST(StopContinue, StopThatIsNotCarriedOutKeepsIutf8) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, name_prompt));
  type(s, "\032Rui\n");
  ASSERT_TRUE(read_until(s, age_prompt));
  termios now{};
  ASSERT_EQ(tcgetattr(s.master, &now), 0);
  EXPECT_NE(now.c_iflag & IUTF8, 0u);
  type(s, "25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_NE(s.seen.find(report("Rui")), std::string::npos) << s.seen;
}

// A terminal that had IUTF8 is the operator's to change: the run does not
// watch it, and a continue after IUTF8 was cleared (stty -iutf8) does not
// set it again.
TEST(StopContinue, TerminalThatHadIutf8IsLeftAsTheOperatorSetsIt) {
  PtyStart start;
  start.environment = {"TERM=xterm"};
  start.iutf8 = true;
  PtySession s = start_on_pty_with(start);
  ASSERT_TRUE(read_until(s, name_prompt));
  termios cleared = s.found;
  cleared.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
  ASSERT_EQ(tcsetattr(s.master, TCSANOW, &cleared), 0);
  // Pending before the answer is typed, so taken before it is read.
  ASSERT_EQ(kill(s.pid, SIGCONT), 0);
  type(s, "Rui\n");
  ASSERT_TRUE(read_until(s, age_prompt));
  EXPECT_FALSE(has_iutf8(s)) << "set again by the continue";
  type(s, "25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_EQ(s.at_end.c_iflag & IUTF8, 0u);
  EXPECT_NE(s.seen.find(report("Rui")), std::string::npos) << s.seen;
}

// A stopped job that is killed, as a shell does it: SIGTERM, then SIGCONT.
TEST(StopContinue, EndedWhileStoppedLeavesTheTerminalAsFound) {
  Job job;
  ASSERT_NO_FATAL_FAILURE(start_at_age(job));
  ASSERT_EQ(kill(job.program, SIGTSTP), 0);
  ASSERT_EQ(next_event(job), Event::stopped);
  ASSERT_EQ(kill(job.program, SIGTERM), 0);
  ASSERT_EQ(kill(job.program, SIGCONT), 0);
  int status = -1;
  Event event;
  while ((event = next_event(job, &status)) == Event::continued) {
  }
  ASSERT_EQ(event, Event::ended);
  EXPECT_EQ(status, 128 + SIGTERM);
  termios now{};
  ASSERT_TRUE(read_job_settings(job, now));
  EXPECT_TRUE(same_settings(now, job.found));
}

} // namespace
