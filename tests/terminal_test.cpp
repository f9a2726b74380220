// The program on a pseudo-terminal: UTF-8 both ways, a screen that clears
// (but not for a file in UTF-16), the program's own line editing with the
// terminal's keys, and the terminal left as it was found.
#include "dialogue.h"
#include "launch.h"
#include "messages.h"
#include "pty_session.h"
#include "screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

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

TEST(Terminal, Utf16FileIsRefusedWithNothingCleared) {
  // Read from a file, shown at the terminal: the file's mark is read before
  // anything is written, and the terminal shows the message alone.
  int in = memfd_create("input", MFD_CLOEXEC);
  ASSERT_TRUE(write_all(in, std::string("\xFF\xFER\0u\0i\0", 8)));
  ASSERT_EQ(lseek(in, 0, SEEK_SET), 0);
  PtyStart p;
  p.environment = {"TERM=xterm"};
  p.input_fd = in;
  PtySession s = start_on_pty_with(p);
  EXPECT_EQ(finish(s), 2);
  close(in);
  EXPECT_EQ(s.seen.find(clear), std::string::npos);
  EXPECT_EQ(s.seen, on_terminal(messages::utf16_input));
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

// The program edits the line itself, with the keys the terminal's settings
// name: the screen shows the line as edited, and the report the name.
TEST(Terminal, ProgramEditsTheLineWithTheTerminalsKeys) {
  const std::string rest = " 25 180 75 10 20 8 1";
  const struct {
    const char *what;
    std::vector<std::pair<int, cc_t>> keys; // beyond a shell's
    std::string typed, nome;
  } cases[] = {
      {"erase takes a whole UTF-8 character", {}, "Joã\177ao", "Joao"},
      {"Backspace's other code erases too", {}, "Joã\010ao", "Joao"},
      {"kill takes the line", {}, "Xyz\025Rui", "Rui"},
      {"word-erase takes the word and the blanks after it",
       {{VWERASE, 027}},
       "Ana Bia \027\027Rui",
       "Rui"},
      {"an erase key of the operator's", {{VERASE, '#'}}, "Rux#i", "Rui"},
      {"a kill key of the operator's", {{VKILL, 030}}, "Xyz\030Rui", "Rui"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PtyStart start;
    start.environment = {"TERM=xterm"};
    start.keys = c.keys;
    PtySession s = start_on_pty_with(start);
    ASSERT_TRUE(read_until(s, first_name));
    EXPECT_TRUE(edits_the_line(s)) << "ICANON and ECHO off while it reads";
    type(s, c.typed + rest + "\n");
    ASSERT_TRUE(read_until(s, cont_prompt));
    EXPECT_NE(screen_of(s.seen).find(first_name + c.nome + rest + "\n"),
              std::string::npos)
        << framed(screen_of(s.seen));
    type(s, "1\n");
    EXPECT_EQ(finish(s), 0);
    EXPECT_TRUE(left_as_found(s));
    EXPECT_NE(s.seen.find(terminal_report(c.nome)), std::string::npos)
        << s.seen;
  }
}

// A control character shows as ^ and its letter, as the terminal's own
// echo shows it, a tab as a blank; the end key after some text hands that
// text over as it is, without a line end.
TEST(Terminal, EchoShowsControlCharactersAndTheEndKeyHandsTheLineOver) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, first_name));
  type(s, "Rui\004");
  ASSERT_TRUE(read_until(s, "Rui"));
  type(s, "\t25\001\n");
  ASSERT_TRUE(read_until(s, utf8(altura)));
  EXPECT_NE(screen_of(s.seen).find(first_name + "Rui 25^A\n"),
            std::string::npos)
      << framed(screen_of(s.seen));
  type(s, "180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
}

// A line holds 4,095 characters, as the terminal's own does: the keys
// typed past them are dropped, neither echoed nor read.
TEST(Terminal, TypedLineHoldsAtMost4095Characters) {
  PtySession s = start_on_pty({"TERM=xterm"});
  ASSERT_TRUE(read_until(s, first_name));
  std::size_t start = s.seen.size();
  type(s, std::string(5000, 'x') + "\n");
  ASSERT_TRUE(read_until(s, first_name, start)) << "the word is too long";
  std::size_t asked_again = s.seen.find(first_name, start);
  EXPECT_EQ(std::count(s.seen.begin() + static_cast<long>(start),
                       s.seen.begin() + static_cast<long>(asked_again), 'x'),
            4095);
  type(s, "Rui 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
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
  ASSERT_TRUE(edits_the_line(s));
  type(s, "Rui\003");
  EXPECT_EQ(finish(s), 128 + SIGINT);
  EXPECT_TRUE(left_as_found(s));
  EXPECT_EQ(s.seen.substr(s.seen.size() - 2), "^C")
      << "shown as the terminal shows it";
}

// Input alone at the terminal, the output in a file: the terminal's own
// line editing, with IUTF8 set for the run so that erase takes a whole
// UTF-8 character, and put back at the end.
TEST(Terminal, InputAloneAtATerminalIsEditedByTheTerminal) {
  int out = memfd_create("output", MFD_CLOEXEC);
  ASSERT_GE(out, 0);
  PtyStart start;
  start.environment = {"TERM=xterm"};
  PtySession s = start_reading(start, out);
  type(s, "Joã\177ao\n");
  ASSERT_TRUE(read_until(s, "\r\n"));
  EXPECT_TRUE(has_iutf8(s)) << "set while the program reads";
  EXPECT_FALSE(edits_the_line(s));
  type(s, "25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_TRUE(left_as_found(s));
  std::string output = file_contents(out);
  close(out);
  EXPECT_EQ(output.substr(output.rfind(report_opening)),
            example_report("Joao"));
}

} // namespace
