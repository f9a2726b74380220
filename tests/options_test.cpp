// The command line and the messages: each argument with its exit status,
// standard output and standard error; the message of a failed write.
#include "dialogue.h"
#include "messages.h"
#include "pty_session.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace dialogue;
using namespace messages;

namespace {

const std::string one_player = rui + "1\n";
const std::string dialogue_cp850 = banner + player(1) + rui_report;

struct ArgumentCase {
  std::vector<std::string> arguments;
  int status;
  std::string output; // "<usage>" for the usage
  std::string error;
};

const ArgumentCase argument_cases[] = {
    {{}, 0, dialogue_cp850, ""},
    {{"--help"}, 0, "<usage>", ""},
#ifdef HOCKEY_WINE
    // As Windows programs have it, their switches in upper or lower case.
    {{"/?"}, 0, "<usage>", ""},
    {{"/h"}, 0, "<usage>", ""},
    {{"/H"}, 0, "<usage>", ""},
    {{"/help"}, 0, "<usage>", ""},
    {{"/HELP"}, 0, "<usage>", ""},
    {{"-?"}, 0, "<usage>", ""},
    {{"/he"}, 2, "", refusal("unexpected operand '/he'")},
    {{"/?x"}, 2, "", refusal("unexpected operand '/?x'")},
#else
    {{"/?"}, 2, "", refusal("unexpected operand '/?'")},
    {{"/h"}, 2, "", refusal("unexpected operand '/h'")},
    {{"/help"}, 2, "", refusal("unexpected operand '/help'")},
    {{"-?"}, 2, "", refusal("unknown option '-?'")},
#endif
    {{"--help", "--bogus"}, 0, "<usage>", ""},
    {{"--encoding=utf-8", "--help"}, 0, "<usage>", ""},
    {{"--version"}, 0, "hockey " HOCKEY_VERSION "\n", ""},
    {{"--encoding=cp850"}, 0, dialogue_cp850, ""},
    {{"--encoding=utf-8"}, 0, utf8(dialogue_cp850), ""},
    // Each set by any of its common names, in any case.
    {{"--encoding=UTF-8"}, 0, utf8(dialogue_cp850), ""},
    {{"--encoding=utf8"}, 0, utf8(dialogue_cp850), ""},
    {{"--encoding=UTF8"}, 0, utf8(dialogue_cp850), ""},
    {{"--encoding=utf-8", "--encoding=CP850"}, 0, dialogue_cp850, ""},
    {{"--encoding=utf-8", "--encoding=ibm850"}, 0, dialogue_cp850, ""},
    {{"--encoding=utf-8", "--encoding=IBM850"}, 0, dialogue_cp850, ""},
    {{"--encoding=utf-8", "--encoding=850"}, 0, dialogue_cp850, ""},
    {{"--encoding=Locale"}, 0, utf8(dialogue_cp850), ""},
    // LANG=C.UTF-8; on Windows, no console: UTF-8 either way.
    {{"--encoding=locale"}, 0, utf8(dialogue_cp850), ""},
    {{"--encoding=utf-8", "--encoding=cp850"}, 0, dialogue_cp850, ""},
    {{"--"}, 0, dialogue_cp850, ""},
    {{"--bogus"}, 2, "", refusal("unknown option '--bogus'")},
    {{"--bogus", "--help"}, 2, "", refusal("unknown option '--bogus'")},
    {{"-h"}, 2, "", refusal("unknown option '-h'")},
    {{"--HELP"}, 2, "", refusal("unknown option '--HELP'")},
    {{"--help=x"}, 2, "", refusal("unknown option '--help=x'")},
    {{"players"}, 2, "", refusal("unexpected operand 'players'")},
    {{"-"}, 2, "", refusal("unexpected operand '-'")},
    {{""}, 2, "", refusal("unexpected operand ''")},
    {{"--", "--help"}, 2, "", refusal("unexpected operand '--help'")},
    {{"--encoding=utf-8", "x"}, 2, "", refusal("unexpected operand 'x'")},
    {{"--encoding=latin1"},
     2,
     "",
     refusal("unknown encoding in '--encoding=latin1'")},
    {{"--encoding=utf-16"},
     2,
     "",
     refusal("unknown encoding in '--encoding=utf-16'")},
    {{"--encoding=cp8500"},
     2,
     "",
     refusal("unknown encoding in '--encoding=cp8500'")},
    {{"--encoding="}, 2, "", refusal("unknown encoding in '--encoding='")},
    {{"--encoding"}, 2, "", refusal("no encoding named in '--encoding'")},
    {{"two\nlines\033"}, 2, "", refusal("unexpected operand 'two?lines?'")},
    // Only controls are hidden: a blank and '~' are shown as they are.
    {{"a b\037~\177"}, 2, "", refusal("unexpected operand 'a b?~?'")},
};

TEST(Options, EachArgumentWithItsStatusAndStreams) {
  for (const ArgumentCase &c : argument_cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Outcome run = run_hockey_args(c.arguments, one_player);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.error, c.error);
    if (c.output != "<usage>") {
      EXPECT_EQ(run.output, c.output);
      continue;
    }
    EXPECT_EQ(run.output.rfind(usage_start, 0), 0u) << run.output;
    // Where the rest is told: the manual page, or on Windows the zip's
    // LEIAME.TXT, the manual page being none of a Windows user's.
#ifdef HOCKEY_WINE
    const char *elsewhere = "LEIAME.TXT", *not_there = "hockey(1)";
#else
    const char *elsewhere = "hockey(1)", *not_there = "LEIAME.TXT";
#endif
    for (const char *option :
         {"--encoding=NAME", "--help", "--version", "cp850", "utf-8", "locale",
          "written in upper or lower case", elsewhere})
      EXPECT_NE(run.output.find(option), std::string::npos) << option;
    EXPECT_EQ(run.output.find(not_there), std::string::npos);
    EXPECT_EQ(run.output.back(), '\n');
  }
}

TEST(Options, WrongArgumentAtATerminalClearsNothing) {
#ifdef HOCKEY_WINE
  GTEST_SKIP() << "wine draws its console on the terminal with control "
                  "sequences of its own: "
                  "Console.AnswersToTheOptionsWaitInAConsoleOfTheirOwn "
                  "checks this on the console";
#endif
  for (const char *argument : {"--bogus", "--help", "--version"}) {
    PtyStart start;
    start.environment = {"TERM=xterm"};
    start.arguments = {argument};
    PtySession s = start_on_pty_with(start);
    int status = finish(s);
    EXPECT_EQ(s.seen.find('\033'), std::string::npos) << argument;
    EXPECT_EQ(s.seen.find(first_word(banner)), std::string::npos) << argument;
    if (std::string(argument) == "--bogus") {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(s.seen, on_terminal(refusal("unknown option '--bogus'")));
    } else {
      EXPECT_EQ(status, 0) << argument;
    }
  }
}

// Checks the message of a failed write: the prefix and the system's reason,
// on one line. The C library's reason on Linux; on Windows the system's own
// words, which are wine's under wine, and the C library's for the answers
// to the options.
void expect_write_failure(const std::string &error, const char *reason) {
#ifdef HOCKEY_WINE
  (void)reason;
  EXPECT_EQ(error.rfind(write_failure, 0), 0u) << error;
  EXPECT_GT(error.size(), write_failure.size() + 1) << error;
  EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
#else
  EXPECT_EQ(error, write_failure + reason + "\n");
#endif
}

TEST(Messages, FailedWriteSaysWhyOnStandardError) {
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (auto arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--help"},
        std::vector<std::string>{"--version"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    Outcome run = run_hockey_args(arguments, one_player, {}, full);
    EXPECT_EQ(run.status, 2);
    expect_write_failure(run.error, "No space left on device");
  }
  close(full);

  // On Windows a reader that has gone is a write error like any other; on
  // POSIX it ends the run by SIGPIPE, quietly (faults_test.cpp).
#ifdef HOCKEY_WINE
  int gone[2];
  ASSERT_EQ(pipe(gone), 0);
  close(gone[0]);
  Outcome run = run_hockey_args({}, one_player, {}, gone[1]);
  close(gone[1]);
  EXPECT_EQ(run.status, 2);
  expect_write_failure(run.error, "Broken pipe");
#endif
}

} // namespace
