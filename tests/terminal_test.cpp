// The program on a pseudo-terminal: UTF-8 both ways, a screen that clears,
// the terminal's own line editing, and the terminal left as it was found.
#include "dialogue.h"
#include "pty_session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogue::clear;

const std::string banner = "Vamos fazer a avaliação dos jogadores de hockey:";
const std::string name_prompt = "Digite o nome do 1º jogador: ";
const std::string cont_prompt = "Se quiseres continuar prima 0 (zero)  se não "
                                "prima qualquer outro caracter: ";

// The example report as a UTF-8 terminal of 80 columns shows it, its name
// given in code page 850.
std::string report(const std::string &nome) {
  using namespace dialogue;
  return utf8(on_terminal(at_80_columns(example_report(nome))));
}

TEST(Terminal, TextsArriveAsUtf8AfterAClearScreen) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, name_prompt));
  EXPECT_EQ(s.seen, clear + banner + "\r\n" + name_prompt);
  type(s, "Rui\n");
  ASSERT_TRUE(read_until(s, "Digite a idade do jogador:"));
  type(s, "25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_TRUE(left_as_found(s)) << "after a run to its end";
  EXPECT_NE(s.seen.find(clear + report("Rui")), std::string::npos);
}

TEST(Terminal, TypedNameComesBackInTheReportAfterTheClear) {
  PtySession s = start_on_pty({"TERM=xterm-256color"});
  ASSERT_TRUE(read_until(s, name_prompt));
  type(s, "João 25 180 75 10 20 8 1\n");
  ASSERT_TRUE(read_until(s, cont_prompt));
  type(s, "1\n");
  EXPECT_EQ(finish(s), 0);
  std::size_t last_clear = s.seen.rfind(clear);
  ASSERT_NE(last_clear, std::string::npos);
  EXPECT_GT(last_clear, s.seen.find(cont_prompt));
  EXPECT_EQ(s.seen.substr(last_clear + clear.size()),
            report("Jo\306o") + "\r\n");
}

TEST(Terminal, DumbOrUnsetTermGetsNoEscapeByte) {
  for (auto environment :
       {std::vector<std::string>{"TERM=dumb"}, std::vector<std::string>{}}) {
    PtySession s = start_on_pty(environment);
    ASSERT_TRUE(read_until(s, name_prompt));
    type(s, "Zé 25 180 75 10 20 8 1 1\n");
    EXPECT_EQ(finish(s), 0);
    EXPECT_EQ(s.seen.find('\033'), std::string::npos);
    EXPECT_NE(s.seen.find(banner), std::string::npos) << "still UTF-8";
    EXPECT_NE(s.seen.find(report("Z\202")), std::string::npos);
  }
}

TEST(Terminal, CharacterOutsideTheCodePageAsksForTheNameAgain) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, name_prompt));
  type(s, "€uro\n");
  ASSERT_TRUE(read_until(s, name_prompt, s.seen.find(name_prompt) + 1));
  type(s, "Ana 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_NE(s.seen.find(report("Ana")), std::string::npos);
}

TEST(Terminal, EraseRemovesAWholeAccentedCharacter) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, name_prompt));
  EXPECT_TRUE(has_iutf8(s)) << "set while the program reads";
  type(s, "Joã\177ao 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_TRUE(left_as_found(s));
  EXPECT_NE(s.seen.find(report("Joao")), std::string::npos) << s.seen;
}

TEST(Terminal, CtrlDEndsTheRun) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, name_prompt));
  type(s, "\004");
  EXPECT_EQ(finish(s), 1);
  EXPECT_TRUE(left_as_found(s)) << "after the end of input";

  PtySession t = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(t, name_prompt));
  type(t, "Rui 25 180 75 10 20 8 1 0\n");
  ASSERT_TRUE(read_until(t, "Digite o nome do 2º jogador: "));
  type(t, "\004");
  EXPECT_EQ(finish(t), 0);
  EXPECT_TRUE(left_as_found(t));
  EXPECT_NE(t.seen.find(clear + report("Rui")), std::string::npos);
}

TEST(Terminal, CtrlCLeavesTheTerminalAsItWasFound) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, name_prompt));
  ASSERT_TRUE(has_iutf8(s));
  type(s, "\003");
  EXPECT_EQ(finish(s), 128 + SIGINT);
  EXPECT_TRUE(left_as_found(s));
}

} // namespace
