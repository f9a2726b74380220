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
#include <cctype>
#include <random>
#include <span>
#include <string>
#include <sys/ioctl.h>
#include <utility>
#include <vector>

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
      {7, "abc\n  defgh", "abc\n  defgh\n"},     // indented, exactly full
      {7, "abc\n  defghi", "abc\ndefghi\n"},     // a blank more than fits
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

TEST(Layout, BreaksOfTheLayoutAreMarkedWhereThePortAsks) {
  // The breaks the layout makes end with a carriage return for each blank
  // left out and one more; the program's own line ends, a paragraph's
  // start and the end of the run stay "\n".
  open_memory("", 1, {.width = 10, .wraps_marked = true});
  write_text(golos);
  start_paragraph();
  write_text("ab\n cd ef   ghijklmnopq r");
  end_line();
  EXPECT_EQ(memory_output(), "Digite os\r\r\ngolos do\r\r\nultimo\r\r\n"
                             "campeonato\r\r\n:\nab\n cd ef\r\r\r\r\n"
                             "ghijklmnopq\r\r\nr\n");
  // A word that follows what was shown with no blank between.
  open_memory("", 1, {.width = 6, .wraps_marked = true});
  write_text("abcd");
  flush_output();
  write_text("efg");
  end_line();
  EXPECT_EQ(memory_output(), "abcd\r\nefg\n");
  // Marked or not, the rows are the same at every width.
  for (int width = 1; width <= 120; ++width) {
    screen_after_run({.controls = true, .width = width});
    std::string plain = memory_output();
    screen_after_run({.controls = true, .width = width, .wraps_marked = true});
    std::string marked = memory_output();
    EXPECT_NE(marked.find("\r\n"), std::string::npos) << width;
    std::erase(marked, '\r');
    EXPECT_EQ(marked, plain) << width;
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

TEST(Layout, LinesAreLaidOutToTheWordBuffersWidthAtMost) {
  // "ab " and a word of 1021 fill 1024 columns, the word buffer's size,
  // exactly; a word of 1022 goes to the next line on any wider screen too.
  struct {
    int width;
    std::size_t length;
    bool fits;
  } cases[] = {{1023, 1020, true},  {1023, 1021, false}, {1024, 1021, true},
               {1024, 1022, false}, {1025, 1021, true},  {1025, 1022, false},
               {2000, 1021, true},  {2000, 1022, false}};
  for (auto &c : cases) {
    std::string word(c.length, 'w');
    open_memory("", 1, {.width = c.width});
    start_paragraph();
    write_text("ab " + word);
    end_line();
    EXPECT_EQ(memory_output(),
              c.fits ? "ab " + word + "\n" : "ab\n" + word + "\n")
        << c.length << " at " << c.width;
  }
}

// The layout as it is defined, a byte at a time: a word is held until the
// blank or line end after it, then shown after the blanks before it where
// they fit, or on a line of its own; a word longer than the 1024 bytes held
// is shown in pieces, the first as soon as they are full.
struct ByteLayout {
  ByteLayout(std::size_t width, bool marked) : width(width), marked(marked) {}
  std::size_t width;
  bool marked;
  std::string out, word;
  std::size_t column = 0, blanks = 0;
  bool glued = false;

  std::size_t limit() const { return std::min<std::size_t>(width, 1024); }
  void new_line() {
    out += '\n';
    column = 0;
  }
  void place() {
    if (word.empty()) return;
    if (!glued) {
      if (column > 0 && column + blanks + word.size() > limit()) {
        if (marked) out += std::string(blanks + 1, '\r');
        new_line();
        blanks = 0;
      } else if (column == 0 && blanks + word.size() > limit()) {
        blanks = 0;
      }
      out += std::string(blanks, ' ');
      column += blanks;
    }
    out += word;
    column += word.size();
    blanks = 0;
    word.clear();
  }
  void write(const std::string &text) {
    for (char c : text) {
      if (c == ' ' || c == '\n') {
        place();
        glued = false;
        if (c == ' ') {
          ++blanks;
        } else {
          blanks = 0;
          new_line();
        }
        continue;
      }
      if (word.size() == 1024) {
        place();
        glued = true;
      }
      word += c;
    }
  }
  // What is held is shown before the output goes out, as a read does.
  void flush() {
    place();
    glued = false;
    if (column + blanks <= limit()) {
      out += std::string(blanks, ' ');
      column += blanks;
    }
    blanks = 0;
  }
  void end_line() {
    flush();
    if (column > 0) new_line();
  }
};

TEST(Layout, ShowsTextsAsTheLayoutOfAByteAtATime) {
  // Texts cut anywhere, words glued across them, blanks held across them,
  // words as wide as the screen and wider than the 1024 bytes held, at every
  // width near those edges, in code page 850 and in UTF-8.
  const std::string pieces[] = {"a",
                                "bb",
                                "ccc ",
                                " ",
                                "   ",
                                "\n",
                                " \n",
                                "Z\207o,",
                                "dddddddddddd",
                                std::string(1023, 'w'),
                                std::string(1100, 'v')};
  std::mt19937 random(30);
  for (int width : {1, 2, 3, 5, 8, 12, 13, 40, 80, 1023, 1024, 1025, 2000}) {
    for (int round = 0; round < 40; ++round) {
      bool marked = round % 2 == 1;
      std::vector<std::string> texts;
      for (int k = random() % 40; k > 0; --k) {
        std::string text;
        for (int n = random() % 4; n > 0; --n)
          text += pieces[random() % std::size(pieces)];
        texts.push_back(text);
      }
      ByteLayout model(static_cast<std::size_t>(width), marked);
      for (const std::string &text : texts) model.write(text);
      model.end_line();
      for (bool utf8 : {false, true}) {
        open_memory(
            "", 1,
            {.utf8_output = utf8, .width = width, .wraps_marked = marked});
        for (const std::string &text : texts) write_text(text);
        end_line();
        ASSERT_EQ(memory_output(), utf8 ? dialogue::utf8(model.out) : model.out)
            << width << (marked ? " marked" : "") << (utf8 ? " UTF-8" : "")
            << " round " << round;
      }
    }
  }
}

// The texts written in turn at a terminal of `width` columns, then a line
// ended: what the console shows, and what the layout of a byte at a time
// shows.
std::pair<std::string, std::string> laid_out(std::span<const std::string> texts,
                                             int width, bool marked) {
  ByteLayout model(static_cast<std::size_t>(width), marked);
  open_memory("", 1, {.width = width, .wraps_marked = marked});
  for (const std::string &text : texts) {
    model.write(text);
    write_text(text);
  }
  model.end_line();
  end_line();
  return {memory_output(), model.out};
}

// A word held at the end of a full output buffer, then gone on with by
// the next texts, is shown as the layout of a byte at a time shows it,
// whether it then fits or goes to the next line: the buffer goes out
// around it, and keeps it whole.
TEST(Layout, WordHeldAtTheBuffersEndIsShownWhole) {
  const std::string line(79, 'w');
  for (bool marked : {false, true})
    for (std::size_t last = 0; last < 80; ++last) {
      std::string filler;
      for (int k = 0; k < 819; ++k) filler += line + "\n";
      filler += std::string(last, 'w') + "\n";
      for (const std::string &more :
           {std::string(76, 'e'), std::string(1, 'e')}) {
        const std::string texts[] = {filler, "ab cd", "ee", more, " f"};
        auto [ours, model] = laid_out(texts, 80, marked);
        ASSERT_EQ(ours, model)
            << last << (marked ? " marked" : "") << " " << more.size();
      }
    }
}

// Texts laid out a word at a time, as those with a line end are, fill the
// output buffer again and again, at every offset from its end: each piece
// that meets the end goes in whole after what stands before it goes out.
TEST(Layout, TextsLaidOutWordByWordFillTheBufferAsTheLayoutOfAByteAtATime) {
  const std::string pieces[] = {
      "a",  "bb",         "ccc ",     " ",
      "\n", "dddddddddd", "Z\207o, ", "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"};
  std::mt19937 random(32);
  for (int round = 0; round < 40; ++round) {
    bool marked = round % 2 == 1;
    std::vector<std::string> texts{std::string(round, 'f') + "\n"};
    for (std::size_t total = 0; total < 3 * 65536;) {
      std::string text;
      for (int n = random() % 6; n >= 0; --n)
        text += pieces[random() % std::size(pieces)];
      text += " g\nh ";
      total += text.size();
      texts.push_back(text);
    }
    auto [ours, model] = laid_out(texts, 13, marked);
    ASSERT_EQ(ours, model) << (marked ? "marked " : "") << "round " << round;
  }
}

// Output that goes out between texts, as before a read, shows what was held
// first, the blanks after it where they fit; the next word then starts
// after them, and may still go to the next line.
TEST(Layout, ShowsTextsFlushedBetweenAsTheLayoutOfAByteAtATime) {
  const std::string pieces[] = {"a",   "bb", "ccc ",         " ",
                                "   ", "\n", "dddddddddddd", "Z\207o,"};
  std::mt19937 random(31);
  for (int width : {1, 2, 3, 5, 8, 13, 40, 80}) {
    for (int round = 0; round < 40; ++round) {
      bool marked = round % 2 == 1;
      // "" stands for a flush. The first rounds start with blanks shown
      // before a word that goes on past the line's end.
      std::vector<std::string> texts;
      if (round < 2) texts = {"ccc ", "", "a", "dddddddddddd"};
      for (int k = random() % 40; k > 0; --k) {
        std::string text;
        for (int n = random() % 4; n > 0; --n)
          text += pieces[random() % std::size(pieces)];
        texts.push_back(text);
        if (random() % 3 == 0) texts.emplace_back();
      }
      ByteLayout model(static_cast<std::size_t>(width), marked);
      open_memory("", 1, {.width = width, .wraps_marked = marked});
      for (const std::string &text : texts) {
        if (text.empty()) {
          model.flush();
          flush_output();
        } else {
          model.write(text);
          write_text(text);
        }
      }
      model.end_line();
      end_line();
      ASSERT_EQ(memory_output(), model.out)
          << width << (marked ? " marked" : "") << " round " << round;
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
  // Up to the line's last column; beyond it they would start another line.
  struct {
    int width;
    std::string shown;
  } cases[] = {{20, "Nome: "}, {6, "Nome: "}, {5, "Nome:"}};
  for (auto &c : cases) {
    open_memory("x", 1, {.width = c.width});
    start_paragraph();
    write_text("Nome: ");
    char nome[40];
    ASSERT_EQ(read_word(nome, sizeof nome), Read::ok);
    EXPECT_EQ(output_at_reads().front(), c.shown.size()) << c.width;
    EXPECT_EQ(memory_output(), c.shown) << c.width;
  }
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

TEST(Layout, PromptsBreakAtBlanks) {
  struct {
    int width;
    std::string prompt, shown;
  } cases[] = {
      {20, golos, "Digite os golos do\nultimo campeonato :"},
      {40, pres, "Digite o numero de presen\207as no ultimo\ncampeonato:"},
      {60, pres, pres},
      {10, dialogue::cont.substr(0, 28), "Se\nquiseres\ncontinuar\nprima "},
  };
  for (auto &c : cases) {
    open_memory("", 1, {.width = c.width});
    write_text(c.prompt);
    flush_output();
    EXPECT_EQ(memory_output(), c.shown) << c.width;
  }
}

TEST(Layout, EachPromptAfterTypeAheadStartsALine) {
  // Three answers typed on one line at the first prompt: the echoed Enter
  // puts the cursor at a line's start once; the two answers taken from
  // what was typed ahead were echoed before their prompts, so each is
  // written after its prompt, and each prompt after them starts a line of
  // its own. Piped input is never echoed, and no answer is written: every
  // prompt after the first starts a line.
  struct {
    bool echo;
    std::string shown;
  } cases[] = {
      {true, idade + altura + "180\n" + peso + "75\n" + golos},
      {false, idade + "\n" + altura + "\n" + peso + "\n" + golos},
  };
  for (auto &c : cases) {
    open_memory("25 180 75\n", 1 << 20, {.width = 80, .echo = c.echo});
    for (const std::string &prompt : {idade, altura, peso}) {
      write_text(prompt);
      float value;
      ASSERT_EQ(read_real(value), Read::ok);
    }
    write_text(golos);
    flush_output();
    EXPECT_EQ(memory_output(), c.shown) << c.echo;
  }
}

TEST(Layout, QuestionIsAskedAgainAfterAStop) {
  // The question is what was written since the last answer was read, in
  // whatever pieces, and it comes back laid out to the width.
  struct {
    MemoryTerminal terminal;
    std::string again;
  } cases[] = {
      {{.controls = true, .width = 80},
       std::string("\r\033[K") + name_prompt(2)},
      {{.width = 80}, std::string("\r") + name_prompt(2)},
      {{.width = 12}, "\rDigite o\nnome do 2\247\njogador: "},
      {{.controls = true}, ""}, // redirected: nothing
  };
  for (auto &c : cases) {
    open_memory("0", 1 << 20, c.terminal);
    write_text("Se quiseres: ");
    std::int16_t answer;
    ASSERT_EQ(read_integer(answer), Read::ok);
    write_text("Digite o nome do ");
    write_integer(2);
    write_text("\247 jogador: ");
    flush_output();
    std::size_t before = memory_output().size();
    char nome[40];
    ASSERT_EQ(read_word(nome, sizeof nome), Read::end);
    ask_again();
    EXPECT_EQ(memory_output().substr(before), c.again) << c.terminal.width;
  }
}

TEST(Layout, GreetingIsNotAskedAgainAfterAStop) {
  // The question is what follows the program's last line end.
  open_memory("", 1, {.controls = true, .width = 80});
  write_text(banner);
  write_text("Digite o nome do ");
  write_integer(1);
  write_text("\247 jogador: ");
  flush_output();
  std::size_t before = memory_output().size();
  ask_again();
  EXPECT_EQ(memory_output().substr(before), "\r\033[K" + name_prompt(1));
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

// What a terminal `width` columns wide shows of `stream`: lines wrapped at
// the last column, carriage returns left out, and a line started where a
// control sequence (a clear) moved the cursor.
std::vector<std::string> wrapped(const std::string &stream, std::size_t width) {
  std::vector<std::string> lines(1);
  for (std::size_t k = 0; k < stream.size(); ++k) {
    char c = stream[k];
    if (c == '\033') { // up to the sequence's final letter
      while (k + 1 < stream.size() && !std::isalpha(stream[++k])) {
      }
      if (!lines.back().empty()) lines.emplace_back();
    } else if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      bool starts_character = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      if (starts_character && layout::utf8_characters(lines.back()) == width)
        lines.emplace_back();
      lines.back() += c;
    }
  }
  return lines;
}

// Reads until `prompt`, in UTF-8, has appeared after position `from`, as
// a terminal of any width shows it: lines broken at its blanks.
testing::AssertionResult
wait_for_prompt(PtySession &s, const std::string &prompt, std::size_t from) {
  const std::string whole =
      utf8(prompt.substr(0, prompt.find_last_not_of(' ') + 1));
  const std::string last = layout::split(whole, " ").back();
  for (std::size_t at = from;; ++at) {
    testing::AssertionResult came = read_until(s, last, at);
    if (!came) return came << " (of the prompt " << escaped(whole) << ")";
    std::string shown;
    for (std::size_t k = from; k < s.seen.size(); ++k)
      if (s.seen[k] != '\r') shown += s.seen[k] == '\n' ? ' ' : s.seen[k];
    if (shown.find(whole) != std::string::npos)
      return testing::AssertionSuccess();
    at = s.seen.find(last, at);
  }
}

TEST(TerminalLayout, WholeDialogueFitsEveryWidth) {
  // Each line is typed once the question it answers is on the screen: the
  // second answers three questions at once, the third is refused, and the
  // last is a whole player typed ahead.
  const struct {
    std::string typed, next_prompt;
  } lines[] = {
      {"Rui\n", idade},
      {"25 180 75\n", golos},
      {"x\n", golos},
      {"10 20\n", pen},
      {"8 1 0\n", name_prompt(2)},
      {"Jo\203o 25 180 75 10 20 8 1 1\n", ""},
  };
  // The program's words, a prompt's colon taken for a blank, and the
  // answers it writes after their prompts (those taken from the rest of a
  // line); what the operator typed is the terminal's echo, which the check
  // leaves out.
  std::string all = banner + player(1) + player(2) + example_report("Rui") +
                    example_report("Jo\203o");
  for (auto &l : lines) all += "\n" + l.typed;
  const std::vector<std::string> words = layout::split(utf8(all), " \n:");
  for (unsigned short columns : {20, 40, 80}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    PtyStart start;
    start.environment = {"TERM=xterm", "LANG=C.UTF-8"};
    start.columns = columns;
    PtySession s = start_on_pty_with(start);
    ASSERT_TRUE(wait_for_prompt(s, name_prompt(1), 0));
    for (auto &l : lines) {
      std::size_t from = s.seen.size();
      type(s, utf8(l.typed));
      if (!l.next_prompt.empty()) {
        ASSERT_TRUE(wait_for_prompt(s, l.next_prompt, from));
      }
    }
    EXPECT_EQ(finish(s), 0);
    std::string shown = s.seen;
    std::size_t at = 0;
    for (auto &l : lines) {
      std::string echo = utf8(l.typed.substr(0, l.typed.size() - 1));
      at = shown.find(echo + "\r\n", at);
      ASSERT_NE(at, std::string::npos) << l.typed;
      shown.erase(at, echo.size());
    }
    for (const std::string &line : wrapped(shown, columns))
      for (const std::string &word : layout::split(line, " :"))
        EXPECT_NE(std::find(words.begin(), words.end(), word), words.end())
            << "\"" << word << "\" in \"" << line << "\"";
    const std::string digite = first_word(idade); // every prompt's but one
    for (std::size_t at = 0; (at = s.seen.find(digite, at)) != s.seen.npos;
         ++at)
      EXPECT_TRUE(s.seen[at - 1] == '\n' || s.seen[at - 1] == 'J')
          << "a prompt starts its line: " << s.seen.substr(at - 20, 40);
  }
}

// Three answers typed at one prompt: the echo of the line follows it, and
// each prompt after it stands on a line of its own with the answer it took.
TEST(TerminalLayout, AnswersTakenFromOneLineFollowTheirPrompts) {
  PtyStart start;
  start.environment = {"TERM=xterm", "LANG=C.UTF-8"};
  PtySession s = start_on_pty_with(start);
  ASSERT_TRUE(read_until(s, utf8(name_prompt(1))));
  type(s, "Rui\n");
  ASSERT_TRUE(read_until(s, idade));
  std::size_t from = s.seen.size();
  type(s, "25 180 75\n");
  ASSERT_TRUE(read_until(s, golos, from));
  EXPECT_EQ(s.seen.substr(from - idade.size()), idade + "25 180 75\r\n" +
                                                    altura + "180\r\n" + peso +
                                                    "75\r\n" + golos);
  type(s, "10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
}

TEST(TerminalLayout, ReportFollowsAResizeBeforeTheLastAnswer) {
  const std::vector<std::string> reports = {utf8(example_report("Rui"))};
  for (auto [before, after] :
       {std::pair<unsigned short, unsigned short>{80, 40}, {40, 132}}) {
    SCOPED_TRACE(std::to_string(before) + " to " + std::to_string(after));
    PtyStart start;
    start.environment = {"TERM=xterm", "LANG=C.UTF-8"};
    start.columns = before;
    PtySession s = start_on_pty_with(start);
    ASSERT_TRUE(wait_for_prompt(s, name_prompt(1), 0));
    type(s, "Rui 25 180 75 10 20 8 1\n");
    ASSERT_TRUE(wait_for_prompt(s, dialogue::cont, 0));
    winsize size{};
    size.ws_row = 25;
    size.ws_col = after;
    ASSERT_EQ(ioctl(s.master, TIOCSWINSZ, &size), 0);
    type(s, "1\n");
    EXPECT_EQ(finish(s), 0);
    std::size_t last_clear = s.seen.rfind(clear);
    ASSERT_NE(last_clear, std::string::npos);
    layout::expect_laid_out(s.seen.substr(last_clear + clear.size()), reports,
                            after, layout::utf8_characters, "\r\n", "A");
  }
}

} // namespace
