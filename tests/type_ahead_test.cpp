// Answers typed ahead or pasted, at a console that echoes each line when
// the program reads it (the POSIX port's own editing, DOS, the Windows
// console, the page): every question stands on a line of its own with the
// answer it took, nothing shown twice, and no line of the program's wider
// than the screen.
#include "console.h"
#include "dialogue.h"
#include "evaluation.h"
#include "memory_console.h"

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
      {"refused answers in the paste",
       "Rui abc 25 -5 180 75 10 20 8 1 1\n",
       {{name_prompt(1), "Rui abc 25 -5 180 75 10 20 8 1 1"},
        {idade, "abc"},
        {idade, "25"},
        {altura, "-5"},
        {altura, "180"},
        {peso, "75"},
        {golos, "10"},
        {pres, "20"},
        {pen, "8"},
        {factor, "1"},
        {dialogue::cont, "1"}}},
      // A control byte shows as terminals echo it, and a character that
      // code page 850 lacks (read as a zero byte) as ?.
      {"bytes that are no text",
       "Rui\n25 x\016y A" + zero + "b 180 75 10 20 8 1 1\n",
       {{name_prompt(1), "Rui"},
        {idade, "25 x\016y A" + zero + "b 180 75 10 20 8 1 1"},
        {altura, "x^Ny"},
        {altura, "A?b"},
        {altura, "180"},
        {peso, "75"},
        {golos, "10"},
        {pres, "20"},
        {pen, "8"},
        {factor, "1"},
        {dialogue::cont, "1"}},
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

} // namespace
