// The report at a terminal, on memory: lines broken at blanks to the width,
// each report on a line of its own, the run's last line ended; and nothing
// of this on redirected output.
#include "console.h"
#include "dialogue.h"
#include "evaluation.h"
#include "layout_check.h"
#include "memory_console.h"
#include "port.h"
#include "pty_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace dialogue;

namespace {

const std::string nome39 = "Bartolomeu" + std::string(29, 'o');

// Three players with the same score, one with the longest name there is.
const std::string tie_input = "Rui 25 180 75 10 20 8 1 0\n" + nome39 +
                              " 25 180 75 10 20 8 1 0\n"
                              "Z\202 25 180 75 10 20 8 1 1\n";

// The whole run on a terminal of `terminal`, and what its screen shows
// after the last clear.
std::string screen_after_run(MemoryTerminal terminal) {
  open_memory(tie_input, 1 << 20, terminal);
  EXPECT_EQ(run(), 0);
  end_line();
  const std::string &out = memory_output();
  std::size_t last_clear = out.rfind(clear);
  EXPECT_NE(last_clear, std::string::npos);
  return out.substr(last_clear + clear.size());
}

TEST(Layout, ReportsAtFortyColumns) {
  EXPECT_EQ(screen_after_run({.controls = true, .width = 40}),
            "A maior m\202dia \202 do Rui com  58.00\n"
            "pontos.\n"
            " Tem 25 anos, pesa 75 kilos, seu factor\n"
            "de confedera\207\306o \202  1.00 e no \243ltimo\n"
            "campeonato fez 10 golos e  8\n"
            "penalidades, com 20 presen\207as.\n"
            "A maior m\202dia \202 do\n" +
                nome39 +
                "\n"
                "com  58.00 pontos.\n"
                " Tem 25 anos, pesa 75 kilos, seu factor\n"
                "de confedera\207\306o \202  1.00 e no \243ltimo\n"
                "campeonato fez 10 golos e  8\n"
                "penalidades, com 20 presen\207as.\n"
                "A maior m\202dia \202 do Z\202 com  58.00 pontos.\n"
                " Tem 25 anos, pesa 75 kilos, seu factor\n"
                "de confedera\207\306o \202  1.00 e no \243ltimo\n"
                "campeonato fez 10 golos e  8\n"
                "penalidades, com 20 presen\207as.\n");
}

TEST(Layout, ReportsFitEveryWidth) {
  const std::vector<std::string> reports = {
      example_report("Rui"), example_report(nome39), example_report("Z\202")};
  std::vector<std::string> in_utf8;
  for (const std::string &r : reports) in_utf8.push_back(utf8(r));
  for (int width = 1; width <= 300; ++width) {
    SCOPED_TRACE("width " + std::to_string(width));
    layout::expect_laid_out(
        screen_after_run({.controls = true, .width = width}), reports,
        static_cast<std::size_t>(width), layout::bytes, "\n", "A");
    layout::expect_laid_out(
        screen_after_run(
            {.utf8_output = true, .controls = true, .width = width}),
        in_utf8, static_cast<std::size_t>(width), layout::utf8_characters, "\n",
        "A");
  }
}

TEST(Layout, ColumnsCountCharactersNotBytes) {
  // In UTF-8 each é is two bytes and one column.
  open_memory("", 1, {.utf8_output = true, .width = 10});
  start_paragraph();
  write_text("\202\202\202\202 \202\202\202\202\202 \202\202\202\202\202 x");
  end_line();
  EXPECT_EQ(memory_output(), "éééé ééééé\nééééé x\n");
}

TEST(Layout, BreaksAtBlanksOnly) {
  struct {
    int width;
    std::string text, shown;
  } cases[] = {
      {10, "ab abcdefghijklmnop cd ef", "ab\nabcdefghijklmnop\ncd ef\n"},
      {10, "abcdefghijklmnop", "abcdefghijklmnop\n"},
      {7, "abc   def", "abc\ndef\n"},            // the blanks at a break go
      {9, "abc   def", "abc   def\n"},           // where it fits, all stay
      {7, "abc\n  de  fgh", "abc\n  de\nfgh\n"}, // indentation stays
      {7, "abc  \nde", "abc\nde\n"},             // blanks before a line end go
      {5, "abcde fghij", "abcde\nfghij\n"},      // exactly full lines
      {3, "a b c d e", "a b\nc d\ne\n"},
  };
  for (auto &c : cases) {
    open_memory("", 1, {.width = c.width});
    start_paragraph();
    write_text(c.text);
    end_line();
    EXPECT_EQ(memory_output(), c.shown) << c.width << " \"" << c.text << "\"";
  }
}

TEST(Layout, WordWrittenInPiecesIsOneWord) {
  open_memory("", 1, {.width = 12});
  start_paragraph();
  write_text("pesa");
  write_real(75, 3, 0);
  write_text(" kilos, Tem");
  write_integer(-100);
  end_line();
  EXPECT_EQ(memory_output(), "pesa 75\nkilos,\nTem-100\n");
}

TEST(Layout, WordLongerThanItsBufferStandsAlone) {
  // Lines are laid out to 1024 columns at most, the longest word held.
  for (std::size_t length : {1000u, 1024u, 1025u, 5000u}) {
    std::string word(length, 'w');
    for (std::size_t width : {80u, 2000u}) {
      open_memory("", 1, {.width = static_cast<int>(width)});
      start_paragraph();
      write_text("ab " + word + " cd");
      end_line();
      bool fits = length + 6 <= std::min<std::size_t>(width, 1024);
      EXPECT_EQ(memory_output(),
                fits ? "ab " + word + " cd\n" : "ab\n" + word + "\ncd\n")
          << length << " at " << width;
    }
  }
}

TEST(Layout, ParagraphStartsOnALineOfItsOwn) {
  struct {
    std::string before;
    bool controls;
    std::string shown;
  } cases[] = {
      {"", false, "R\n"}, // the run starts at a line's start
      {"abc", false, "abc\nR\n"},
      {"abc\n", false, "abc\nR\n"},
      {"abc", true, "abc" + clear + "R\n"},
  };
  for (auto &c : cases) {
    open_memory("", 1, {.controls = c.controls, .width = 80});
    write_text(c.before);
    if (c.controls) clear_screen();
    start_paragraph();
    write_text("R");
    end_line();
    EXPECT_EQ(memory_output(), c.shown) << c.before;
  }
}

TEST(Layout, EchoedLineEndPutsTheCursorAtALineStart) {
  struct {
    const char *typed;
    bool echo;
    const char *shown;
  } cases[] = {
      {"x\n", true, "Nome: R\n"},    // Enter was echoed
      {"x\n", false, "Nome: \nR\n"}, // piped: nothing was echoed
      {"x", true, "Nome: \nR\n"},    // ended without Enter
  };
  for (auto &c : cases)
    for (std::size_t chunk : {1, 1 << 20}) {
      open_memory(c.typed, chunk, {.width = 80, .echo = c.echo});
      write_text("Nome: ");
      char nome[40];
      ASSERT_EQ(read_word(nome, sizeof nome), Read::ok);
      float none;
      ASSERT_EQ(read_real(none), Read::end);
      start_paragraph();
      write_text("R");
      end_line();
      EXPECT_EQ(memory_output(), c.shown) << c.typed << ", " << c.echo;
    }
}

TEST(Layout, EndLineOnlyWhereTheCursorIsNotAtALineStart) {
  struct {
    const char *text, *shown;
  } cases[] = {{"", ""}, {"abc\n", "abc\n"}, {"abc", "abc\n"}};
  for (auto &c : cases) {
    open_memory("", 1, {.width = 80});
    write_text(c.text);
    end_line();
    EXPECT_EQ(memory_output(), c.shown) << c.text;
  }
}

TEST(Layout, PendingBlanksAreShownBeforeAReadWaits) {
  open_memory("x", 1, {.width = 20});
  start_paragraph();
  write_text("Nome: ");
  char nome[40];
  ASSERT_EQ(read_word(nome, sizeof nome), Read::ok);
  EXPECT_EQ(output_at_reads().front(), 6u);
  EXPECT_EQ(memory_output(), "Nome: ");
}

TEST(Layout, ResizedTerminalLaysOutWhatFollows) {
  // A paragraph at 12 columns, the output flushed as for a read, during
  // which the terminal was narrowed to 6, and another paragraph; the widths
  // that change nothing are ignored.
  struct {
    int width, resized;
    std::string shown;
  } cases[] = {
      {12, 6, "abc def ghi\njkl\nabc\ndef\nghi\njkl\n"},
      {6, 12, "abc\ndef\nghi\njkl\nabc def ghi\njkl\n"},
      {12, 0, "abc def ghi\njkl\nabc def ghi\njkl\n"},
      {12, -6, "abc def ghi\njkl\nabc def ghi\njkl\n"},
      {0, 6, "abc def ghi jklabc def ghi jkl"}, // redirected stays so
  };
  for (auto &c : cases) {
    open_memory("", 1, {.utf8_output = true, .width = c.width});
    start_paragraph();
    write_text("abc def ghi jkl");
    flush_output();
    resize_output(c.resized);
    start_paragraph();
    write_text("abc def ghi jkl");
    end_line();
    EXPECT_EQ(memory_output(), c.shown) << c.width << " to " << c.resized;
  }
}

TEST(Layout, RedirectedOutputGetsNothingAdded) {
  std::string text;
  for (int k = 0; k < 40; ++k) text += "palavra ";
  open_memory("", 1, {.controls = true});
  write_text("abc");
  clear_screen();
  start_paragraph();
  write_text(text);
  end_line();
  EXPECT_EQ(memory_output(), "abc" + clear + text);
}

TEST(TerminalLayout, TiedReportsFitTerminalsOfSeveralWidths) {
  const std::vector<std::string> reports = {utf8(example_report("Rui")),
                                            utf8(example_report(nome39)),
                                            utf8(example_report("Z\202"))};
  for (unsigned short columns : {40, 80, 132}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    PtyStart start;
    start.environment = {"TERM=xterm", "LANG=C.UTF-8"};
    start.columns = columns;
    PtySession s = start_on_pty_with(start);
    type(s, utf8(tie_input));
    EXPECT_EQ(finish(s), 0);
    std::size_t last_clear = s.seen.rfind(clear);
    ASSERT_NE(last_clear, std::string::npos);
    std::string screen = s.seen.substr(last_clear + clear.size());
    layout::expect_laid_out(screen, reports, columns, layout::utf8_characters,
                            "\r\n", "A");
    if (columns == 132) { // the widest line just fits
      EXPECT_NE(screen.find("\r\n Tem 25 anos, pesa 75 kilos, seu factor de "
                            "confederação é  1.00 e no último campeonato fez "
                            "10 golos e  8 penalidades, com 20\r\n"),
                std::string::npos)
          << screen;
    }
  }
}

TEST(TerminalLayout, ReportFollowsTheEchoedAnswerWithoutAClear) {
  // Without a screen to clear, the report starts where the operator's
  // Enter left the cursor: no empty line comes between.
  PtyStart start;
  start.environment = {"TERM=dumb", "LANG=C.UTF-8"};
  PtySession s = start_on_pty_with(start);
  const std::string cont_prompt = utf8(dialogue::cont);
  ASSERT_TRUE(read_until(s, utf8(name_prompt(1))));
  type(s, "Rui 25 180 75 10 20 8 1\n");
  ASSERT_TRUE(read_until(s, cont_prompt));
  type(s, "1\n");
  EXPECT_EQ(finish(s), 0);
  EXPECT_EQ(s.seen.substr(s.seen.rfind(cont_prompt)),
            cont_prompt + "1\r\n" +
                utf8(on_terminal(at_80_columns(rui_report))) + "\r\n");
}

} // namespace
