// The program on a pseudo-terminal: UTF-8 both ways, a screen that clears,
// the terminal's own line editing, and the terminal left as it was found.
#include "dialogue.h"
#include "pty_session.h"

#include <gtest/gtest.h>

#include <string>

using namespace dialogue;

namespace {

// The texts as a UTF-8 terminal shows them.
const std::string greeting = utf8(on_terminal(banner) + name_prompt(1));
const std::string first_name = utf8(name_prompt(1));
const std::string cont_prompt = utf8(cont);

// The example report as a UTF-8 terminal of 80 columns shows it, its name
// given in code page 850.
std::string terminal_report(const std::string &nome) {
  return utf8(on_terminal(at_80_columns(example_report(nome))));
}

TEST(Terminal, TextsArriveAsUtf8AfterAClearScreen) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, first_name));
  EXPECT_EQ(s.seen, clear + greeting);
  type(s, "Rui\n");
  ASSERT_TRUE(read_until(s, idade));
  type(s, "25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_TRUE(left_as_found(s)) << "after a run to its end";
  EXPECT_NE(s.seen.find(clear + terminal_report("Rui")), std::string::npos);
}

TEST(Terminal, TypedNameComesBackInTheReportAfterTheClear) {
  PtySession s = start_on_pty({"TERM=xterm-256color"});
  ASSERT_TRUE(read_until(s, first_name));
  type(s, "João 25 180 75 10 20 8 1\n");
  ASSERT_TRUE(read_until(s, cont_prompt));
  type(s, "1\n");
  EXPECT_EQ(finish(s), 0);
  std::size_t last_clear = s.seen.rfind(clear);
  ASSERT_NE(last_clear, std::string::npos);
  EXPECT_GT(last_clear, s.seen.find(cont_prompt));
  EXPECT_EQ(s.seen.substr(last_clear + clear.size()),
            terminal_report("Jo\306o") + "\r\n");
}

TEST(Terminal, DumbOrUnsetTermGetsNoEscapeByte) {
  for (auto environment :
       {std::vector<std::string>{"TERM=dumb"}, std::vector<std::string>{}}) {
    PtySession s = start_on_pty(environment);
    ASSERT_TRUE(read_until(s, first_name));
    type(s, "Zé 25 180 75 10 20 8 1 1\n");
    EXPECT_EQ(finish(s), 0);
    EXPECT_EQ(s.seen.find('\033'), std::string::npos);
    EXPECT_NE(s.seen.find(greeting), std::string::npos) << "still UTF-8";
    EXPECT_NE(s.seen.find(terminal_report("Z\202")), std::string::npos);
  }
}

TEST(Terminal, CharacterOutsideTheCodePageAsksForTheNameAgain) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, first_name));
  type(s, "€uro\n");
  ASSERT_TRUE(read_until(s, first_name, s.seen.find(first_name) + 1));
  type(s, "Ana 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_NE(s.seen.find(terminal_report("Ana")), std::string::npos);
}

TEST(Terminal, EraseRemovesAWholeAccentedCharacter) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, first_name));
  EXPECT_TRUE(has_iutf8(s)) << "set while the program reads";
  type(s, "Joã\177ao 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_TRUE(left_as_found(s));
  EXPECT_NE(s.seen.find(terminal_report("Joao")), std::string::npos) << s.seen;
}

TEST(Terminal, CtrlDEndsTheRun) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, first_name));
  type(s, "\004");
  EXPECT_EQ(finish(s), 1);
  EXPECT_TRUE(left_as_found(s)) << "after the end of input";

  PtySession t = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(t, first_name));
  type(t, "Rui 25 180 75 10 20 8 1 0\n");
  ASSERT_TRUE(read_until(t, utf8(name_prompt(2))));
  type(t, "\004");
  EXPECT_EQ(finish(t), 0);
  EXPECT_TRUE(left_as_found(t));
  EXPECT_NE(t.seen.find(clear + terminal_report("Rui")), std::string::npos);
}

TEST(Terminal, CtrlCLeavesTheTerminalAsItWasFound) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, first_name));
  ASSERT_TRUE(has_iutf8(s));
  type(s, "\003");
  EXPECT_EQ(finish(s), 128 + SIGINT);
  EXPECT_TRUE(left_as_found(s));
}

} // namespace
