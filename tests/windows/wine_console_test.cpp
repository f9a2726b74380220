// hockey.exe in a Windows console: wine gives it a real console on a
// pseudo-terminal, whose UTF-8 it translates to and from the UTF-16 that the
// program reads and writes. Texts with accents both ways, a character that
// code page 850 lacks, the screen cleared, the report laid out to the
// console window, the options, --encoding=locale as the console's code
// page, and the console modes as found after the run, whether it ends by
// itself or by Ctrl-C.
#include "dialogue.h"
#include "layout_check.h"
#include "messages.h"
#include "pty_session.h"
#include "redirected_run.h"
#include "screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iconv.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace dialogue;

namespace {

// wine draws the console in the terminal's UTF-8 (from LANG); Enter reaches
// the console as a carriage return.
const std::vector<std::string> console = {"TERM=xterm", "LANG=C.UTF-8"};

// `text` as a row of the screen shows it: without the blanks at its end.
std::string trimmed(const std::string &text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The prompts after the k-th number's (0: after the name's), asked of the
// numbers of "25 180 75 10 20 8 1" typed on one line: each on a row of its
// own with the answer it took from that line; then the continue question.
std::string taken_after(std::size_t k) {
  const std::string prompts[] = {idade, altura, peso, golos, pres, pen, factor};
  const char *numbers[] = {"25", "180", "75", "10", "20", "8", "1"};
  std::string rows;
  for (std::size_t p = k; p < 7; ++p) rows += prompts[p] + numbers[p] + "\n";
  return utf8(rows + trimmed(cont) + "\n");
}

// Rui's report as a console of 80 columns shows it: laid out to 79.
std::string laid_out_report(const std::string &nome) {
  return utf8(at_80_columns(example_report(nome))) + "\n";
}

// The last word of `prompt`, which a row of the screen shows whole however
// wine draws the row: the sign that the prompt has come.
std::string last_word(const std::string &prompt) {
  std::string text = trimmed(prompt);
  return text.substr(text.rfind(' ') + 1);
}

// Waits for the name prompt and for wine's console to take the keys: it
// sets the terminal raw a moment after the program's first output, and
// keys typed before would be echoed and translated by the terminal itself.
testing::AssertionResult ready(PtySession &s) {
  testing::AssertionResult prompted = read_until(s, last_word(name_prompt(1)));
  if (!prompted) return prompted;
  for (Wait wait(-1); !wait.over(); usleep(1000)) {
    termios t{};
    if (tcgetattr(s.master, &t) == 0 && (t.c_lflag & ECHO) == 0)
      return testing::AssertionSuccess();
  }
  return not_shown(s, "wine's console to set the terminal raw",
                   "it did not within " + seconds(wait_ms));
}

// Starts the program on a pseudo-terminal as `start` says, and waits until
// it can be typed at.
testing::AssertionResult start(PtySession &s, const PtyStart &start) {
  s = start_on_pty_with(start);
  return ready(s);
}

testing::AssertionResult start(PtySession &s,
                               const std::vector<std::string> &environment) {
  PtyStart p;
  p.environment = environment;
  return start(s, p);
}

// Types one answer line and waits until the program asks `next`.
void answer(PtySession &s, const std::string &line, const std::string &next) {
  std::size_t from = s.seen.size();
  type(s, line + "\r");
  ASSERT_TRUE(read_until(s, next, from));
}

// Types the last answer of a run started in a console of its own, checks
// that it waits, still running, with `screen` shown, then presses Enter.
// Returns the exit status.
int last_answer(PtySession &s, const std::string &line,
                const std::string &screen) {
  std::size_t from = s.seen.size();
  type(s, line + "\r");
  EXPECT_TRUE(read_until(s, prima_enter, from));
  usleep(200 * 1000);
  EXPECT_EQ(waitpid(s.pid, nullptr, WNOHANG), 0) << "it waits for Enter";
  EXPECT_EQ(screen_of(s.seen), screen);
  type(s, "\r");
  return finish(s);
}

TEST(Console, BannerPromptsAndReportShowWithAccents) {
  PtySession s;
  ASSERT_TRUE(start(s, console)) << s.seen;
  answer(s, "Rui 25 180 75 10 20 8 1", last_word(cont));
  EXPECT_EQ(screen_of(s.seen), utf8(banner + name_prompt(1)) +
                                   "Rui 25 180 75 10 20 8 1\n" +
                                   taken_after(0));
  // The clear leaves the report alone at the top of the screen, and the
  // window, the program's own, waits.
  EXPECT_EQ(last_answer(s, "1", laid_out_report("Rui") + prima_enter + "\n"),
            0);
  EXPECT_EQ(s.seen.find("\033[2J"), std::string::npos) << "no clear sequence";
}

TEST(Console, TypedAccentedNameComesBackInTheReport) {
  PtySession s;
  ASSERT_TRUE(start(s, console)) << s.seen;
  answer(s, "JoãoÇé 25 180 75 10 20 8 1", last_word(cont));
  EXPECT_EQ(
      last_answer(s, "1",
                  laid_out_report("Jo\306o\200\202") + prima_enter + "\n"),
      0);
}

TEST(Console, CharacterOutsideTheCodePageIsRefused) {
  // The name is asked for again, and a token holding one is no number.
  PtySession s;
  ASSERT_TRUE(start(s, console)) << s.seen;
  answer(s, "a€ő", last_word(name_prompt(1)));
  answer(s, "Ana €25", utf8(idade));
  answer(s, "25 180 75 10 20 8 1", last_word(cont));
  // The token refused from the name's line shows after its prompt, the
  // character that code page 850 lacks as ?.
  EXPECT_EQ(screen_of(s.seen), utf8(banner + name_prompt(1)) + "a€ő\n" +
                                   utf8(name_prompt(1)) + "Ana €25\n" +
                                   utf8(idade + "?25\n" + idade) +
                                   "25 180 75 10 20 8 1\n" + taken_after(1));
  EXPECT_EQ(last_answer(s, "1", laid_out_report("Ana") + prima_enter + "\n"),
            0);
}

// Two players pasted at once, as a column (an answer a line) or a line a
// player: the console echoes each line when the program reads it, and the
// program each answer it takes from the rest of a line, so each question
// stands on a row of its own with the answer it took.
TEST(Console, PastedPlayersShowEachQuestionWithItsAnswer) {
  const std::vector<std::string> rui = {"25", "180", "75", "10",
                                        "20", "8",   "1",  "0"};
  const std::vector<std::string> ana = {"30", "170", "60", "5",
                                        "15", "4",   "1,5"};
  const std::string prompts[] = {idade, altura, peso,   golos,
                                 pres,  pen,    factor, cont};
  for (bool column : {true, false}) {
    SCOPED_TRACE(column ? "a column" : "a line a player");
    std::string typed, screen = banner;
    for (int j = 1; j <= 2; ++j) {
      const std::string nome = j == 1 ? "Rui" : "Ana";
      const std::vector<std::string> &numbers = j == 1 ? rui : ana;
      std::string line = nome;
      for (const std::string &n : numbers) line += (column ? "\r" : " ") + n;
      typed += line + "\r";
      screen += name_prompt(j) + (column ? nome : line) + "\n";
      for (std::size_t k = 0; k < numbers.size(); ++k)
        screen += trimmed(prompts[k] + numbers[k]) + "\n";
    }
    PtySession s;
    ASSERT_TRUE(start(s, console)) << s.seen;
    std::size_t from = s.seen.size();
    type(s, typed);
    // The continue question, the first player's and then the second's.
    ASSERT_TRUE(read_until(s, last_word(cont), from));
    ASSERT_TRUE(
        read_until(s, last_word(cont), s.seen.find(last_word(cont), from) + 1));
    EXPECT_EQ(screen_of(s.seen), utf8(screen + trimmed(cont)) + "\n");
    EXPECT_EQ(last_answer(s, "1", laid_out_report("Rui") + prima_enter + "\n"),
              0);
  }
}

// A line typed ahead beyond the end is thrown away before the wait for
// Enter: it neither stands for that Enter nor reaches the shell.
TEST(Console, LineTypedAheadBeyondTheEndDoesNotEndTheWait) {
  PtySession s;
  ASSERT_TRUE(start(s, console)) << s.seen;
  EXPECT_EQ(last_answer(s, "Rui 25 180 75 10 20 8 1 1\rAna",
                        laid_out_report("Rui") + prima_enter + "\n"),
            0);
}

TEST(Console, RedirectedOutputNeverWaits) {
  int out = memfd_create("output", MFD_CLOEXEC);
  ASSERT_GE(out, 0);
  PtyStart p;
  p.environment = console;
  p.output_fd = out;
  PtySession s = start_on_pty_with(p);
  usleep(500 * 1000); // wine's console takes keys once it is raw
  type(s, "Rui 25 180 75 10 20 8 1 1\r");
  EXPECT_EQ(finish(s), 0);
  EXPECT_EQ(file_contents(out), banner + player(1) + rui_report);
  close(out);
}

TEST(Console, FailedWriteSaysWhyOnTheConsole) {
  // The output is a full disk, standard error the console: the greeting
  // cannot be written, and the message shows on the console, in the
  // system's words, on one line.
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  PtyStart p;
  p.environment = console;
  p.output_fd = full;
  PtySession s = start_on_pty_with(p);
  EXPECT_EQ(finish(s), 2);
  close(full);
  std::string screen = screen_of(s.seen);
  EXPECT_EQ(screen.rfind(messages::write_failure, 0), 0u) << screen;
  EXPECT_GT(screen.size(), messages::write_failure.size() + 1) << screen;
  EXPECT_EQ(screen.find('\n'), screen.size() - 1) << screen;
}

// Under the launcher that types `keys` into the console's input ahead of
// the run and reports the console modes and the status after it, with the
// console in code page `cp` if it is not 0.
std::vector<std::string> watched(const std::string &keys = "", int cp = 0) {
  std::vector<std::string> e = console;
  e.push_back("HOCKEY_CONSOLE_RUN=1");
  if (!keys.empty()) e.push_back("HOCKEY_CONSOLE_KEYS=" + keys);
  if (cp != 0) e.push_back("HOCKEY_CONSOLE_CP=" + std::to_string(cp));
  return e;
}

TEST(Console, ReportsFitTheWindowOfSeveralWidths) {
  // Three players with the same score, one with the longest name there is.
  // Each line is one column short of the window, which moves the cursor on
  // as soon as a line's last column is written. The console's own rows are
  // read, its buffer made far wider than the window so that each row is a
  // line as the program ended it: wine draws the rows on the terminal with
  // line ends of its own.
  const std::string nome39 = "Bartolomeu" + std::string(29, 'o');
  auto tie = [](const std::string &nome) { return utf8(example_report(nome)); };
  std::string path = temporary_directory() + "/hockey-screen-XXXXXX";
  int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  for (unsigned short columns : {40, 80, 132}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    PtyStart p;
    p.environment = watched();
    p.environment.push_back("HOCKEY_CONSOLE_SCREEN=Z:" + path);
    p.columns = columns;
    PtySession s;
    ASSERT_TRUE(start(s, p)) << s.seen;
    type(s, "Rui 25 180 75 10 20 8 1 0\r" + nome39 +
                " 25 180 75 10 20 8 1 0\rZé 25 180 75 10 20 8 1 1\r");
    EXPECT_EQ(finish(s), 0);
    EXPECT_NE(screen_of(s.seen).find("modes kept, status 0x0"),
              std::string::npos)
        << screen_of(s.seen);
    // The clear left the reports alone in the window, from its first row,
    // the first line laid out to the full width like every other.
    std::string rows = file_contents(fd);
    layout::expect_laid_out(rows, {tie("Rui"), tie(nome39), tie("Z\202")},
                            columns - 1u, layout::utf8_characters, "\n", "A");
  }
  close(fd);
  unlink(path.c_str());
}

// What the launcher counted in the console's whole buffer after the run,
// which it had filled with marks in colours of their own (`marked`).
struct BufferLeft {
  unsigned long marks = 0;   // marks left
  unsigned long others = 0;  // cells in colours other than the text's
  unsigned long escapes = 0; // escape characters
  unsigned long cells = 0;   // the buffer's cells
  unsigned long status = 0;  // the run's exit status, as the launcher has it
};

// The launcher for a run on `keys`, the buffer filled with marks and the
// text in yellow on blue, as a user may have it.
std::vector<std::string> marked(const std::string &keys) {
  std::vector<std::string> e = watched(keys);
  e.push_back("HOCKEY_CONSOLE_COLOURS=" + std::to_string(0x1E));
  return e;
}

// What the launcher reported on the screen `screen`, where what is left of
// the marks may follow its words on their rows; a report that cannot be
// read fails the test.
BufferLeft buffer_left(const std::string &screen) {
  BufferLeft left;
  std::size_t counts = screen.rfind("buffer: ");
  std::size_t status = screen.rfind("modes kept, status ");
  if (counts == std::string::npos || status == std::string::npos ||
      std::sscanf(screen.c_str() + counts,
                  "buffer: %lu marks, %lu cells in other colours, %lu "
                  "escapes, %lu cells",
                  &left.marks, &left.others, &left.escapes, &left.cells) != 4 ||
      std::sscanf(screen.c_str() + status, "modes kept, status %lx",
                  &left.status) != 1)
    ADD_FAILURE() << "no report of the buffer and the status: " << screen;
  return left;
}

TEST(Console, ClearBlanksTheBufferInTheColoursFound) {
  // The program clears as cls does: no mark is left, every cell is in the
  // colours found, and no control sequence stands in the buffer.
  PtySession s = start_on_pty(marked("\032\r"));
  finish(s);
  BufferLeft left = buffer_left(screen_of(s.seen));
  EXPECT_EQ(left.marks, 0u);
  EXPECT_EQ(left.others, 0u);
  EXPECT_EQ(left.escapes, 0u);
  EXPECT_GT(left.cells, 0u);
  EXPECT_EQ(left.status, 1u);
}

TEST(Console, Utf16FileIsRefusedWithTheBufferAsFound) {
  // A file that PowerShell 5's ">" wrote, shown on the console: refused
  // before anything is written or cleared. Every mark stands where it was,
  // in its colours, but for those that the message took, in the text's.
  std::string path = temporary_directory() + "/hockey-input-XXXXXX";
  int in = mkstemp(path.data());
  ASSERT_GE(in, 0);
  ASSERT_TRUE(write_all(in, std::string("\xFF\xFER\0u\0i\0 \0", 10)));
  close(in);
  std::vector<std::string> e = marked("");
  e.push_back("HOCKEY_CONSOLE_INPUT=Z:" + path);
  PtySession s = start_on_pty(e);
  finish(s);
  unlink(path.c_str());
  // The message stands on the first row, the marks after it.
  std::string screen = screen_of(s.seen);
  const std::string message =
      messages::utf16_input.substr(0, messages::utf16_input.size() - 1);
  EXPECT_EQ(screen.rfind(message + "XXX", 0), 0u) << screen;
  EXPECT_EQ(screen.find(first_word(banner)), std::string::npos) << screen;
  BufferLeft left = buffer_left(screen);
  EXPECT_EQ(left.marks + message.size(), left.cells);
  EXPECT_EQ(left.others, left.marks);
  EXPECT_EQ(left.escapes, 0u);
  EXPECT_EQ(left.status, 2u);
}

TEST(Console, AnswersToTheOptionsWaitInAConsoleOfTheirOwn) {
  // The answers to the options go out before the console is set up: no
  // clear. Started from a shortcut or Run, the program has the console to
  // itself, whose window would close before they could be read: each waits
  // for Enter, as after a dialogue.
  for (const char *argument : {"--bogus", "--help", "/?", "/h", "--version"}) {
    SCOPED_TRACE(argument);
    PtyStart p;
    p.environment = console;
    p.arguments = {argument};
    PtySession s = start_on_pty_with(p);
    ASSERT_TRUE(read_until(s, prima_enter));
    usleep(200 * 1000);
    EXPECT_EQ(waitpid(s.pid, nullptr, WNOHANG), 0) << "it waits for Enter";
    std::string screen = screen_of(s.seen);
    type(s, "\r");
    int status = finish(s);
    EXPECT_EQ(screen.find(first_word(banner)), std::string::npos);
    const std::string waits = prima_enter + "\n";
    if (std::string(argument) == "--bogus") {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(screen, messages::refusal("unknown option '--bogus'") + waits);
    } else if (std::string(argument) == "--version") {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(screen, "hockey " HOCKEY_VERSION "\n" + waits);
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(screen.rfind(messages::usage_start, 0), 0u) << screen;
      EXPECT_EQ(screen.substr(screen.size() - waits.size() - 2), ".\n" + waits);
      // Windows words: what the zip holds, and the console's code page.
      EXPECT_NE(screen.find("LEIAME.TXT"), std::string::npos) << screen;
      EXPECT_NE(screen.find("console's code page"), std::string::npos);
      EXPECT_EQ(screen.find("hockey(1)"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("locale's"), std::string::npos) << screen;
    }
  }
}

TEST(Console, AnswersToTheOptionsInASharedConsoleNeverWait) {
  // Under the launcher, as from cmd: the answer, and the run ends at once.
  for (const char *argument : {"--bogus", "/?"}) {
    SCOPED_TRACE(argument);
    PtyStart p;
    p.environment = watched();
    p.arguments = {argument};
    PtySession s = start_on_pty_with(p);
    EXPECT_EQ(finish(s), 0);
    std::string screen = screen_of(s.seen);
    EXPECT_EQ(screen.find(prima_enter), std::string::npos) << screen;
    EXPECT_NE(screen.find(std::string(argument) == "/?" ? "status 0x0\n"
                                                        : "status 0x2\n"),
              std::string::npos)
        << screen;
  }
}

// The status that the launcher reports after a run on `keys` alone.
std::string status_after(const std::string &keys) {
  PtySession s = start_on_pty(watched(keys));
  finish(s);
  std::string screen = screen_of(s.seen);
  std::size_t at = screen.rfind("modes kept, status ");
  return at == std::string::npos ? screen : screen.substr(at + 19);
}

TEST(Console, CtrlZThenEnterAtTheStartOfALineEndsTheInput) {
  // Before any player: status 1. After a complete one: the report and
  // status 0, where a run that took Ctrl-Z for a name would wait for more.
  EXPECT_EQ(status_after("\032\rRui 25 180 75 10 20 8 1 1\r"), "0x1\n");
  EXPECT_EQ(status_after("Rui 25 180 75 10 20 8 1 0\r\032\r"), "0x0\n");
  // Anywhere else it is an ordinary character: here, in a name.
  EXPECT_EQ(status_after("R\032i 25 180 75 10 20 8 1 1\r"), "0x0\n");
}

TEST(Console, CtrlZLeavesTheCursorWhereTheConsoleEchoedTheLineEnd) {
  // The console echoes Ctrl-Z and the line end; the run adds no line of
  // its own after them: the launcher's report follows one empty row, the
  // one its own line end makes.
  PtySession s = start_on_pty(watched("\032\r"));
  finish(s);
  EXPECT_NE(screen_of(s.seen).find(utf8(trimmed(name_prompt(1))) +
                                   " ^Z\n\nmodes kept, status 0x1\n"),
            std::string::npos)
      << screen_of(s.seen);
}

TEST(Console, RunLeavesTheConsoleModesAsFound) {
  PtySession s;
  ASSERT_TRUE(start(s, watched())) << s.seen;
  answer(s, "Rui 25 180 75 10 20 8 1", last_word(cont));
  type(s, "1\r");
  EXPECT_EQ(finish(s), 0);
  // The console is shared with the launcher: the program does not wait.
  EXPECT_NE(screen_of(s.seen).find(laid_out_report("Rui") +
                                   "\nmodes kept, status 0x0\n"),
            std::string::npos)
      << screen_of(s.seen);
}

TEST(Console, CtrlCEndsTheRunWithTheConsoleModesAsFound) {
  PtySession s;
  ASSERT_TRUE(start(s, watched())) << s.seen;
  type(s, "\003");
  EXPECT_EQ(finish(s), 0);
  // STATUS_CONTROL_C_EXIT, as the system's own handler ends a run.
  EXPECT_NE(screen_of(s.seen).find(utf8(trimmed(name_prompt(1))) +
                                   "\nmodes kept, status 0xc000013a\n"),
            std::string::npos)
      << screen_of(s.seen);

  // wine hands Linux the low byte of the status.
  PtySession t;
  ASSERT_TRUE(start(t, console)) << t.seen;
  type(t, "\003");
  EXPECT_EQ(finish(t), 0x3A);
}

// `text` in code page `cp` as the C library's iconv has it, a character
// that the code page lacks written as '?'.
std::string in_code_page(const std::string &text, int cp) {
  if (cp == 850) return text;
  if (cp == 65001) return utf8(text);
  std::string name = "CP" + std::to_string(cp), out;
  iconv_t cd = iconv_open(name.c_str(), "CP850");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;
  for (char c : text) {
    char in[1] = {c}, made[8];
    char *from = in, *to = made;
    std::size_t in_left = 1, out_left = sizeof made;
    bool one =
        iconv(cd, &from, &in_left, &to, &out_left) == 0 && to == made + 1;
    out += one ? made[0] : '?';
  }
  iconv_close(cd);
  return out;
}

TEST(Console, LocaleEncodingWritesTheConsoleCodePage) {
  // Typed at the console, the output redirected: the texts in the
  // console's code page, as its other programs read and write bytes.
  for (int cp : {437, 850, 1252, 65001}) {
    SCOPED_TRACE("code page " + std::to_string(cp));
    int out = memfd_create("output", MFD_CLOEXEC);
    ASSERT_GE(out, 0);
    PtyStart p;
    p.environment = watched("Rui 25 180 75 10 20 8 1 1\r", cp);
    p.arguments = {"--encoding=locale"};
    p.output_fd = out;
    PtySession s = start_on_pty_with(p);
    EXPECT_EQ(finish(s), 0);
    EXPECT_NE(screen_of(s.seen).find("modes kept, status 0x0"),
              std::string::npos)
        << screen_of(s.seen);
    EXPECT_EQ(file_contents(out),
              in_code_page(banner + player(1) + rui_report, cp));
    close(out);
  }
}

TEST(Console, LocaleEncodingReadsTheConsoleCodePage) {
  // Read from a file, shown on the console: a name in code page 1252, and
  // one that code page 850 lacks (the euro sign, 0x80), asked for again.
  std::string path = temporary_directory() + "/hockey-input-XXXXXX";
  int in = mkstemp(path.data());
  ASSERT_GE(in, 0);
  ASSERT_TRUE(write_all(in, "\200 Jo\343o 25 180 75 10 20 8 1 1\n"));
  close(in);
  PtyStart p;
  p.environment = watched("", 1252);
  p.environment.push_back("HOCKEY_CONSOLE_INPUT=Z:" + path);
  p.arguments = {"--encoding=locale"};
  PtySession s = start_on_pty_with(p);
  EXPECT_EQ(finish(s), 0);
  unlink(path.c_str());
  std::string screen = screen_of(s.seen);
  // The name is asked for twice; the report, after the clear, is what the
  // screen shows at the end.
  const std::string asked = utf8(trimmed(name_prompt(1)));
  std::size_t first = s.seen.find(asked);
  ASSERT_NE(first, std::string::npos) << s.seen;
  EXPECT_NE(s.seen.find(asked, first + 1), std::string::npos) << s.seen;
  EXPECT_NE(screen.find(laid_out_report("Jo\306o") + "\nmodes kept"),
            std::string::npos)
      << screen;
}

} // namespace
