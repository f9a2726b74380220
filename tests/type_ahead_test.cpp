// Answers typed ahead or pasted, at a console that echoes each line when
// the program reads it (the POSIX port's own editing, DOS, the Windows
// console, the page): every question stands on a line of its own with the
// answer it took, nothing shown twice, and no line of the program's wider
// than the screen; on memory, then at a pseudo-terminal; and what was typed
// ahead beyond the end never reaches the shell.
#include "console.h"
#include "dialogue.h"
#include "evaluation.h"
#include "launch.h"
#include "layout_check.h"
#include "memory_console.h"
#include "pty_session.h"
#include "screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace dialogue;

namespace {

// A question and the answer it took, which its line shows.
struct Asked {
  std::string question, answer;
};

// The nine questions of the j-th player, each with the answer it took: the
// name's the line the console echoed, the others from `answers`.
std::vector<Asked> asked(int j, const std::string &name_line,
                         const std::vector<std::string> &answers) {
  const std::string prompts[] = {idade, altura, peso,   golos,
                                 pres,  pen,    factor, dialogue::cont};
  std::vector<Asked> lines = {{name_prompt(j), name_line}};
  for (std::size_t k = 0; k < answers.size(); ++k)
    lines.push_back({prompts[k], answers[k]});
  return lines;
}

template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What a console that echoes each piece of a line as it is read shows of
// the run: the program's output with each read's bytes put in where they
// were read, a line at most, `chunk` bytes at most; without `typed`, the
// lines' ends alone, so that only the program's text is left on the rows.
std::string echoed_at_reads(const std::string &input,
                            std::size_t chunk = 1 << 20, bool typed = true) {
  const std::string &out = memory_output();
  std::string shown;
  std::size_t written = 0, read = 0;
  for (std::size_t at : output_at_reads()) {
    shown += out.substr(written, at - written);
    written = at;
    std::size_t end = input.find('\n', read);
    end = end == std::string::npos ? input.size() : end + 1;
    end = std::min(end, read + chunk);
    if (typed)
      shown += input.substr(read, end - read);
    else if (end > read && input[end - 1] == '\n')
      shown += '\n';
    read = end;
  }
  return shown + out.substr(written);
}

// The program's lines in `shown`: a break of the layout (marked, a carriage
// return for each blank it left out and one more) put back as its blanks,
// and the screen cleared by a control sequence ending a line.
std::vector<std::string> lines_of(const std::string &shown) {
  std::vector<std::string> lines(1);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    if (shown.compare(k, clear.size(), clear) == 0) {
      k += clear.size() - 1;
      if (!lines.back().empty()) lines.emplace_back();
    } else if (shown[k] == '\r') {
      std::size_t returns = shown.find_first_not_of('\r', k) - k;
      lines.back() += std::string(returns - 1, ' ');
      k += returns; // the line feed
    } else if (shown[k] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += shown[k];
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// `lines` without their blanks: a question's last blank is not shown where
// it would fall past the row's end, and the echo follows it there.
std::vector<std::string> without_blanks(std::vector<std::string> lines) {
  for (std::string &line : lines) std::erase(line, ' ');
  return lines;
}

// The rows the program wrote: no wider than `width`, but for a word wider.
void expect_rows_fit(const std::string &shown, std::size_t width) {
  std::string out; // each clear a line end
  for (std::size_t from = 0, at;; from = at + clear.size()) {
    at = shown.find(clear, from);
    out += shown.substr(from, at - from);
    if (at == std::string::npos) break;
    out += '\n';
  }
  std::size_t start = 0;
  for (std::size_t end; start < out.size(); start = end + 1) {
    end = out.find_first_of("\r\n", start);
    if (end == std::string::npos) end = out.size();
    std::string row = out.substr(start, end - start);
    EXPECT_TRUE(row.size() <= width || row.find(' ') == std::string::npos)
        << "a row of " << row.size() << " at " << width << ": \"" << row
        << "\"";
    end = out.find('\n', end);
    if (end == std::string::npos) break;
  }
}

const std::vector<std::string> rui_answers = {"25", "180", "75", "10",
                                              "20", "8",   "1",  "1"};
const std::vector<std::string> ana_answers = {"30", "170", "60",  "5",
                                              "15", "4",   "1,5", "1"};

std::vector<std::string> with_continue(std::vector<std::string> answers,
                                       const std::string &cont_answer) {
  answers.back() = cont_answer;
  return answers;
}

std::string line_of(const std::string &nome,
                    const std::vector<std::string> &answers) {
  std::string line = nome;
  for (const std::string &a : answers) line += " " + a;
  return line;
}

// The report of Rui and Ana: Rui's alone, the best.
std::vector<std::string> rui_best() {
  std::string r = rui_report;
  return {r.substr(0, r.find('\n')), r.substr(r.find('\n') + 1)};
}

// Answers typed ahead or pasted, each case with the questions it leaves on
// the screen and the answers they took; the report is Rui's.
struct Case {
  const char *what;
  std::string input;
  std::vector<Asked> lines;
  bool text = true; // false: bytes that the program shows otherwise
};

// Rui's answers from the weight on, each after its question.
std::vector<Asked> rui_from_peso() {
  return {{peso, "75"}, {golos, "10"}, {pres, "20"},
          {pen, "8"},   {factor, "1"}, {dialogue::cont, "1"}};
}

std::vector<Case> cases() {
  const std::string rui_line = line_of("Rui", with_continue(rui_answers, "0"));
  const std::string ana_line = line_of("Ana", with_continue(ana_answers, "1"));
  std::string column = rui_line + "\n" + ana_line + "\n";
  std::replace(column.begin(), column.end(), ' ', '\n');
  const std::string zero(1, '\0');
  return {
      {"a pasted column of two players", column,
       asked(1, "Rui", with_continue(rui_answers, "0")) +
           asked(2, "Ana", with_continue(ana_answers, "1"))},
      {"two players pasted one a line", rui_line + "\n" + ana_line + "\n",
       asked(1, rui_line, with_continue(rui_answers, "0")) +
           asked(2, ana_line, with_continue(ana_answers, "1"))},
      {"25 180 75 at the age",
       "Rui\n25 180 75\n10 20 8 1 1\n",
       {{name_prompt(1), "Rui"},
        {idade, "25 180 75"},
        {altura, "180"},
        {peso, "75"},
        {golos, "10 20 8 1 1"},
        {pres, "20"},
        {pen, "8"},
        {factor, "1"},
        {dialogue::cont, "1"}}},
      {"refused answers in the paste", "Rui abc 25 -5 -6 180 75 10 20 8 1 1\n",
       std::vector<Asked>{
           {name_prompt(1), "Rui abc 25 -5 -6 180 75 10 20 8 1 1"},
           {idade, "abc"},
           {idade, "25"},
           {altura, "-5"},
           {altura, "-6"},
           {altura, "180"}} +
           rui_from_peso()},
      // A control byte shows as terminals echo it, and a character that
      // code page 850 lacks (read as a zero byte) as ?.
      {"bytes that are no text",
       "Rui\n25 x\016y A" + zero + "b 180 75 10 20 8 1 1\n",
       std::vector<Asked>{
           {name_prompt(1), "Rui"},
           {idade, "25 x\016y A" + zero + "b 180 75 10 20 8 1 1"},
           {altura, "x^Ny"},
           {altura, "A?b"},
           {altura, "180"}} +
           rui_from_peso(),
       false},
  };
}

// The lines a case leaves: the banner's, each question with its answer,
// the report's.
std::vector<std::string> lines_shown(const Case &c) {
  std::vector<std::string> lines = {banner.substr(0, banner.size() - 1)};
  for (const Asked &a : c.lines) lines.push_back(a.question + a.answer);
  return lines + rui_best();
}

TEST(TypeAhead, EveryQuestionStandsOnALineWithTheAnswerItTook) {
  for (const Case &c : cases())
    for (int width = 10; width <= 120; ++width) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width));
      open_memory(c.input, 1 << 20,
                  {.controls = true,
                   .width = width,
                   .echo = true,
                   .wraps_marked = true,
                   .line_reads = true});
      EXPECT_EQ(run(), 0);
      end_line();
      EXPECT_EQ(without_blanks(lines_of(echoed_at_reads(c.input))),
                without_blanks(lines_shown(c)));
      expect_rows_fit(echoed_at_reads(c.input, 1 << 20, false),
                      static_cast<std::size_t>(width));
    }
}

// Answers that the console does not echo, from a file at a terminal, are
// not shown either: neither those taken nor one refused for being below
// zero, whose question alone is asked again.
TEST(TypeAhead, AnswersFromAFileAtATerminalAreNotShown) {
  open_memory("Rui 25 180 75 -5 10 20 8 1 1\n", 1 << 20, {.width = 80});
  EXPECT_EQ(run(), 0);
  const std::string &out = memory_output();
  EXPECT_EQ(out.find("-5"), std::string::npos) << out;
  EXPECT_NE(out.find(peso + "\n" + golos + "\n" + golos + "\n" + pres),
            std::string::npos)
      << out;
}

// A console that hands a line over in pieces (a line longer than a read
// takes): an answer whose start was read before its question and its rest
// after it shows its start after the question, then the console's echo of
// the rest. So each line still begins with its question and the whole of
// the first word of its answer, once. (Bytes that are no text the model
// console echoes as they are, and the program otherwise.)
TEST(TypeAhead, AnswerReadInPiecesFollowsItsQuestion) {
  for (const Case &c : cases())
    for (std::size_t chunk = 1; chunk <= 40 && c.text; ++chunk) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(chunk) +
                   " bytes a read");
      open_memory(c.input, chunk,
                  {.controls = true,
                   .width = 40,
                   .echo = true,
                   .wraps_marked = true,
                   .line_reads = true});
      EXPECT_EQ(run(), 0);
      end_line();
      std::vector<std::string> shown =
          without_blanks(lines_of(echoed_at_reads(c.input, chunk)));
      std::vector<std::string> want = without_blanks(lines_shown(c));
      ASSERT_EQ(shown.size(), want.size());
      for (std::size_t k = 1; k <= c.lines.size(); ++k) {
        const Asked &a = c.lines[k - 1];
        std::string start = a.question + a.answer.substr(0, a.answer.find(' '));
        std::erase(start, ' ');
        EXPECT_EQ(shown[k].substr(0, start.size()), start) << shown[k];
      }
    }
}

// ---- at a pseudo-terminal

// How each line of the program's texts begins.
const std::vector<std::string> line_starts = {
    "Digite",  "Se quiseres", "Vamos fazer", utf8(first_word(full)),
    "A maior", " Tem"};

// The lines of what the terminal showed: line ends its own, a clear
// ending a line too; a line that begins with none of the texts' beginnings
// is one the layout broke off the line before, at a blank, and is joined to
// it again.
std::vector<std::string> shown_lines(const std::string &seen) {
  std::string text = seen;
  std::erase(text, '\r');
  std::vector<std::string> lines;
  for (const std::string &piece : lines_of(text)) {
    bool starts = std::any_of(
        line_starts.begin(), line_starts.end(),
        [&](const std::string &w) { return piece.rfind(w, 0) == 0; });
    if (starts || lines.empty())
      lines.push_back(piece);
    else
      lines.back() += " " + piece;
  }
  return lines;
}

// Whether `row`, a row of the screen, holds at most one question.
bool one_question_at_most(const std::string &row) {
  std::size_t n = 0;
  for (const char *q : {"Digite", "Se quiseres"})
    for (std::size_t at = 0; (at = row.find(q, at)) != std::string::npos; ++at)
      ++n;
  return n <= 1;
}

// The rows a terminal of `columns` shows of `seen`, none scrolled away.
std::vector<std::string> rows_of(const std::string &seen, std::size_t columns) {
  std::vector<std::string> rows;
  std::string screen = screen_of(seen, columns, 4000);
  for (std::size_t at = 0, end;
       (end = screen.find('\n', at)) != std::string::npos; at = end + 1)
    rows.push_back(screen.substr(at, end - at));
  return rows;
}

// Checks a run that `typed` (in UTF-8) at a terminal of `columns` showed in
// `seen`: every row of the dialogue holds a question at most; every
// question is followed by the answer it took, `lines` (the banner's, each
// question's with its answer, the report's); no row ends inside a word of
// the program's texts or of the answers it shows (the terminal's echo of
// what was typed left out, as it is the operator's); and the report is laid
// out right.
void expect_each_question_with_its_answer(
    const std::string &seen, const std::string &typed, std::size_t columns,
    std::vector<std::string> lines, const std::vector<std::string> &reports) {
  std::size_t report = seen.rfind(clear);
  ASSERT_NE(report, std::string::npos);
  const std::string dialogue = seen.substr(0, report);
  for (const std::string &row : rows_of(dialogue, columns))
    EXPECT_TRUE(one_question_at_most(row)) << "\"" << row << "\"";
  for (std::string &line : lines) line = utf8(line);
  EXPECT_EQ(without_blanks(shown_lines(dialogue)), without_blanks(lines));
  // The echo left out, every word of a row is a whole word.
  std::string program = dialogue;
  std::size_t at = 0;
  for (const std::string &line : layout::split(typed, "\n")) {
    at = program.find(line + "\r\n", at);
    ASSERT_NE(at, std::string::npos) << "echoed: " << line;
    program.erase(at, line.size());
  }
  std::string words_of_texts = typed;
  for (const std::string &line : lines) words_of_texts += " " + line;
  const std::vector<std::string> words = layout::split(words_of_texts, " \n:");
  for (const std::string &row : rows_of(program, columns))
    for (const std::string &word : layout::split(row, " :"))
      EXPECT_NE(std::find(words.begin(), words.end(), word), words.end())
          << "\"" << word << "\" in \"" << row << "\"";
  layout::expect_laid_out(seen.substr(report + clear.size()), reports, columns,
                          layout::utf8_characters, "\r\n", "A");
}

// Each case pasted at the first question, in one piece, as a terminal
// hands a paste over, at the model terminal's widths; and the players
// pasted a line each, the second pasted while the program writes the
// questions the first one answers.
TEST(TypeAhead, AtATerminalEveryQuestionStandsWithTheAnswerItTook) {
  std::vector<Case> all = cases();
  for (unsigned short columns : {20, 40, 80})
    for (std::size_t k = 0; k <= all.size(); ++k) {
      const bool racing = k == all.size(); // two lines, the second late
      const Case &c = racing ? all[1] : all[k];
      if (!c.text) continue;
      SCOPED_TRACE(std::string(racing ? "a paste that arrives while a "
                                        "question is written"
                                      : c.what) +
                   " at " + std::to_string(columns) + " columns");
      PtyStart start;
      start.environment = {"TERM=xterm", "LANG=C.UTF-8"};
      start.columns = columns;
      PtySession s = start_on_pty_with(start);
      ASSERT_TRUE(read_until(s, "jogador: "));
      const std::string typed = utf8(c.input);
      if (racing) {
        std::size_t second = typed.find('\n') + 1;
        type(s, typed.substr(0, second));
        ASSERT_TRUE(read_until(s, "Digite a idade"));
        type(s, typed.substr(second));
      } else {
        type(s, typed);
      }
      EXPECT_EQ(finish(s), 0);
      std::vector<std::string> lines = lines_shown(c);
      lines.resize(lines.size() - 2); // the report's, checked as laid out
      expect_each_question_with_its_answer(s.seen, typed, columns, lines,
                                           {utf8(rui_report)});
    }
}

// A whole roster pasted at once, a line a player: each question with its
// answer, however the paste reaches the program in pieces.
TEST(TypeAhead, TwentyFourPlayersPastedAtOnce) {
  std::string typed;
  std::vector<std::string> lines = {banner.substr(0, banner.size() - 1)};
  for (int j = 1; j <= 24; ++j) {
    const bool best = j == 24; // twice the others' score
    const std::string nome = best ? "Z\202" : "Jogador" + std::to_string(j);
    const std::vector<std::string> answers = {
        "25", "180", "75", "10", "20", "8", best ? "2" : "1", "0"};
    const std::string line = line_of(nome, answers);
    typed += line + "\n";
    for (const Asked &a : asked(j, line, answers))
      lines.push_back(a.question + a.answer);
  }
  lines.push_back(full);
  PtyStart start;
  start.environment = {"TERM=xterm", "LANG=C.UTF-8"};
  start.columns = 80;
  PtySession s = start_on_pty_with(start);
  ASSERT_TRUE(read_until(s, "jogador: "));
  type(s, utf8(typed));
  EXPECT_EQ(finish(s), 0);
  expect_each_question_with_its_answer(
      s.seen, utf8(typed), 80, lines,
      {utf8(example_report("Z\202", " 2.00", "116.00"))});
}

// What was typed ahead beyond the end of the run, pasted with the answers,
// is thrown away at the end: the shell that runs the program next reads
// none of it, only what is typed once it asks.
TEST(TypeAhead, WhatIsTypedBeyondTheEndNeverReachesTheShell) {
  std::string roster;
  for (int j = 1; j <= 24; ++j)
    roster += "Jogador" + std::to_string(j) + " 25 180 75 10 20 8 1 0\n";
  // More than the program takes from the terminal at once, so that some is
  // still the terminal's at the end.
  std::string beyond;
  for (int k = 0; k < 40; ++k) beyond += "Xavier 25 180 75 10 20 8 1 0\n";
  beyond += "echo LEFTOVER\n";
  const struct {
    const char *what;
    std::string typed;
  } cases[] = {
      {"after the 24th player", roster + beyond},
      {"after a continue answer that ends the entry",
       "Rui 25 180 75 10 20 8 1 1\n" + beyond},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PtyStart start;
    start.environment = {"TERM=xterm", "LANG=C.UTF-8", "PS1=sh> "};
    start.prefix = {"/bin/sh", "-c", "\"$@\"; exec /bin/sh -i", "sh"};
    PtySession s = start_on_pty_with(start);
    ASSERT_TRUE(read_until(s, "jogador: "));
    type(s, c.typed);
    ASSERT_TRUE(read_until(s, "presenças."));
    const std::size_t end = s.seen.find("presenças.");
    ASSERT_TRUE(read_until(s, "sh> ", end)) << "the shell asks";
    type(s, "echo MARK\n");
    ASSERT_TRUE(read_until(s, "\r\nMARK\r\n", end));
    type(s, "exit\n");
    EXPECT_EQ(finish(s), 0);
    const std::string after = s.seen.substr(end); // the report's end on
    for (const char *leftover : {"Xavier", "LEFTOVER", "not found"})
      EXPECT_EQ(after.find(leftover), std::string::npos)
          << leftover << " in " << after;
    EXPECT_EQ(after.find("\r\nMARK\r\n"), after.rfind("\r\nMARK\r\n"))
        << "MARK once, from the command typed";
  }
}

} // namespace
