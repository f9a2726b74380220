// Whole runs of the program with redirected input and output, byte for byte:
// the greeting, the prompts, the refusals, the continue question, the full
// roster and the end of input.
#include "dialogue.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace dialogue;

namespace {

// A whole run: its input, and what it must write and end with.
struct Case {
  std::string input, output;
  int status;
};

// Every dialogue runs twice: in code page 850, and with --encoding=utf-8,
// its input and its expected output translated to UTF-8.
class Dialogue : public testing::TestWithParam<bool> {
protected:
  // The run on `input`; with UTF-8, its output is translated back to code
  // page 850 for the comparison once it is known to be UTF-8 that
  // translates back and forth unchanged: then the output equals the expected
  // text translated to UTF-8 exactly when the output translated back equals
  // the expected text.
  Outcome run_hockey(std::string_view input) {
    if (!GetParam()) return ::run_hockey(input);
    Outcome run =
        run_hockey_args({"--encoding=utf-8"}, utf8(std::string(input)));
    EXPECT_EQ(run.error, "");
    const std::string written = run.output;
    std::size_t used;
    run.output.resize(
        utf8_to_cp850(run.output.data(), run.output.size(), true, &used));
    EXPECT_EQ(utf8(run.output), written) << "not UTF-8 of code page 850";
    return run;
  }

  // Runs each case, telling a failed one by the start of its input.
  void expect_runs(const std::vector<Case> &runs) {
    for (const Case &c : runs) {
      SCOPED_TRACE("input " + testing::PrintToString(c.input.substr(0, 80)));
      Outcome run = run_hockey(c.input);
      EXPECT_EQ(run.output, c.output);
      EXPECT_EQ(run.status, c.status);
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Encodings, Dialogue, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                           return info.param ? "utf8" : "cp850";
                         });

// Every prompt of the first player up to the factor, each asked once.
std::string up_to_factor() {
  return player(1).substr(0, player(1).size() - cont.size());
}

// Answers are words, whatever the blanks and line ends between them: one
// line may answer several prompts, and empty lines are skipped.
TEST_P(Dialogue, AnswersAreWordsWhateverTheBlanksAndLinesBetween) {
  const std::string whole = banner + player(1) + rui_report;
  expect_runs({
      {rui + "1\n", whole, 0}, // one player, from the greeting to the report
      {"Rui\n25 180 75\n10\n20\n8\n1\n1\n", whole, 0},
      {"\n\n  \nRui\n\n\n25\n \t\n180 75 10 20 8 1\n\n1\n", whole, 0},
      {"Rui" + std::string(17, ' ') + "25" + std::string(70, ' ') +
           "180 75 10 20 8 1 1\n",
       whole, 0},
      // A second word at the name prompt is read by the age prompt:
      // "Costa" is no number, so it is dropped and the age asked again.
      {"Rui Costa 25 180 75 10 20 8 1 1\n",
       banner + name_prompt(1) + idade + idade + altura + peso + golos + pres +
           pen + factor + cont + rui_report,
       0},
  });
}

// A value below zero is asked for again, at every prompt but the factor's;
// so is a token that is no number, which is dropped.
TEST_P(Dialogue, RefusedAnswersAreAskedForAgain) {
  const std::string asked = banner + name_prompt(1);
  expect_runs({
      {"Rui -1 -2 -3 25 180 75 10 20 8 1 1\n",
       asked + idade + idade + idade + idade + altura + peso + golos + pres +
           pen + factor + cont + rui_report,
       0},
      {"Rui 25 -180 180 -75 75 -10 10 -20 20 -8 8 1 1\n",
       asked + idade + altura + altura + peso + peso + golos + golos + pres +
           pres + pen + pen + factor + cont + rui_report,
       0},
      // -0 is not below zero.
      {"Rui -0 0 0 0 0 0 1 1\n",
       banner + player(1) +
           report(
               {" -0", "  0", "  0", "  0", "  0", " 1.00", "Rui", "  0.00"}),
       0},
      // The factor may be negative.
      {"Rui 25 180 75 10 20 8 -1 1\n",
       banner + player(1) + example_report("Rui", "-1.00", "-58.00"), 0},
      // 12abc: the age is 12, and the height prompt meets abc; inf is
      // no number either.
      {"Rui 12abc 180 75 10 20 8 inf 1 1\n",
       asked + idade + altura + altura + peso + golos + pres + pen + factor +
           factor + cont +
           report(
               {" 12", " 10", " 75", " 20", "  8", " 1.00", "Rui", " 71.00"}),
       0},
  });
}

// A name is one word of at most 39 characters, kept whole; a longer one, or
// one with a zero byte, is refused whole and asked for again.
TEST_P(Dialogue, NameIsOneWordOfUpTo39Characters) {
  const std::string nome39(39, 'N');
  // 39 accented letters are 78 bytes in UTF-8, and still a name.
  const std::string accented39(39, '\202');
  const std::string refused = banner + name_prompt(1) + player(1) + rui_report;
  expect_runs({
      {nome39 + " 25 180 75 10 20 8 1 1\n",
       banner + player(1) + example_report(nome39), 0},
      {std::string(40, 'N') + " " + std::string(100000, 'M') + "\n" + rui +
           "1\n",
       banner + name_prompt(1) + name_prompt(1) + player(1) + rui_report, 0},
      {std::string("R\0i ", 4) + rui + "1\n", refused, 0},
      {accented39 + " 25 180 75 10 20 8 1 1\n",
       banner + player(1) + example_report(accented39), 0},
      {accented39 + "\202 " + rui + "1\n", refused, 0},
      {"Jo\306o\207\202 25 180 75 10 20 8 1 1\n",
       banner + player(1) + example_report("Jo\306o\207\202"), 0},
  });
}

// Only the integer 0 at the continue question asks for the next player;
// anything else ends the entry. The second player scores less, so only the
// first is reported.
TEST_P(Dialogue, OnlyZeroAsksForTheNextPlayer) {
  const std::string ana = "Ana 30 0 0 0 0 0 1 1\n";
  std::vector<Case> runs;
  for (const char *zero : {"0", "00", "+0", "-0", "0x0", "0X0"})
    runs.push_back({rui + zero + "\n" + ana,
                    banner + player(1) + player(2) + rui_report, 0});
  for (const char *answer :
       {"1", "5", "-3", "x", "65536", "-65536", "0x10000", "4294967296",
        "99999999999999999999", "+", "-", "."})
    runs.push_back(
        {rui + answer + "\n" + ana, banner + player(1) + rui_report, 0});
  // 08 is the octal 0 followed by an 8: the 8 is the next player's name.
  runs.push_back({rui + "08 30 0 0 0 0 0 1 1\n",
                  banner + player(1) + player(2) + rui_report, 0});
  // A letter ends the entry after earlier zeros.
  runs.push_back({rui + "0\n" + rui + "0\n" + rui + "n\n" + rui,
                  banner + player(1) + player(2) + player(3) + rui_report +
                      rui_report + rui_report,
                  0});
  expect_runs(runs);
}

// The end of input before any player is complete ends the run with status
// 1; after one, the players complete are reported, status 0.
TEST_P(Dialogue, EndOfInputEndsTheEntry) {
  expect_runs({
      {"", banner + name_prompt(1), 1},
      {"\n\n", banner + name_prompt(1), 1},
      {"Rui", banner + name_prompt(1) + idade, 1},
      {"Rui 25 180", banner + name_prompt(1) + idade + altura + peso, 1},
      {"Rui 25 180 75 10 20 8", banner + up_to_factor(), 1},
      {"Rui -1", banner + name_prompt(1) + idade + idade, 1},
      {"Rui abc", banner + name_prompt(1) + idade + idade, 1},
      // At the continue question the player is kept.
      {rui, banner + player(1) + rui_report, 0},
      // The incomplete player is dropped.
      {rui + "0\nAna 99 0 0 0 0 0",
       banner + player(1) + name_prompt(2) + idade + altura + peso + golos +
           pres + pen + factor + rui_report,
       0},
  });
}

TEST_P(Dialogue, TwentyFourthPlayerFillsTheRoster) {
  for (const char *last : {"0", "1"}) {
    std::string input, expected = banner;
    for (int k = 1; k <= 24; ++k) {
      input += 'P' + std::to_string(k) + " 25 180 75 10 20 8 1 " +
               (k < 24 ? "0" : last) + "\n";
      expected += player(k);
    }
    input += "Extra 25 180 75 10 20 8 1 1\n"; // never asked for
    expected += full;
    for (int k = 1; k <= 24; ++k)
      expected += example_report('P' + std::to_string(k));
    Outcome run = run_hockey(input);
    EXPECT_EQ(run.output, expected) << "last answer " << last;
    EXPECT_EQ(run.status, 0);
  }
}

TEST_P(Dialogue, CommaStandsForTheDecimalPoint) {
  const std::string ana = "0\nAna 30 0 0 0 0 0 1 1\n"; // never reached
  const std::string up_to_pen = "Rui 25 180 75 10 20 ";
  const std::string start = banner + player(1);
  const std::string one_and_a_half = example_report("Rui", " 1.50", " 87.00");
  // 8.5 penalty minutes, factor 0.5.
  const std::string halves =
      report({" 25", " 10", " 75", " 20", "  8", " 0.50", "Rui", " 29.06"});
  expect_runs({
      {up_to_pen + "8 1,5 1", start + one_and_a_half, 0},
      {up_to_pen + "8 ,5 1", start + example_report("Rui", " 0.50", " 29.00"),
       0},
      {up_to_pen + "8 5, 1", start + example_report("Rui", " 5.00", "290.00"),
       0},
      {up_to_pen + "8 1,5e1 1",
       start + example_report("Rui", "15.00", "870.00"), 0},
      {up_to_pen + "8 -,5 1", start + example_report("Rui", "-0.50", "-29.00"),
       0},
      // One separator a number: what follows is the next answer, here
      // the continue question's, which is no integer and ends the entry.
      {up_to_pen + "8 1,5,2 " + ana, start + one_and_a_half, 0},
      {up_to_pen + "8 1,5.2 " + ana, start + one_and_a_half, 0},
      {up_to_pen + "8 1.5,2 " + ana, start + one_and_a_half, 0},
      // ... and here the factor's.
      {up_to_pen + "8,5,5 1", start + halves, 0},
      {up_to_pen + "8,5.5 1", start + halves, 0},
      {up_to_pen + "8.5,5 1", start + halves, 0},
      // A comma alone is no number: dropped, and the factor asked again.
      {up_to_pen + "8 , 1 1",
       banner + up_to_factor() + factor + cont + rui_report, 0},
      // The continue question reads integers as before: 0,5 is 0, and
      // ,5 is the next player's name.
      {rui + "0,5 25 180 75 10 20 8 1 1",
       start + player(2) + rui_report + example_report(",5"), 0},
  });
}

// What was entered before a read error is reported as at the end of input;
// the status is 2 all the same, on Windows too.
TEST(Dialogue, UnreadableInputIsAReadError) {
  const int read_error = 2;
  int directory = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  for (int input : {directory, -1}) {
    Outcome run = run_hockey_with(input);
    EXPECT_EQ(run.status, read_error);
    EXPECT_EQ(run.output, banner + name_prompt(1));
  }
  close(directory);
}

TEST(Dialogue, OutputThatCannotBeWrittenEndsTheRun) {
  auto endless = [](int fd) {
    std::string storm = "Rui";
    for (int k = 0; k < 1000; ++k) storm += " -1";
    while (write_all(fd, storm)) {
    }
  };
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(run_hockey_fed(endless, full).status, 2);
  close(full);

  // A reader that has gone ends the run by SIGPIPE; on Windows it is a
  // write error like any other.
#ifdef HOCKEY_WINE
  const int broken_pipe = 2;
#else
  const int broken_pipe = 128 + SIGPIPE;
#endif
  int gone[2];
  ASSERT_EQ(pipe(gone), 0);
  close(gone[0]);
  EXPECT_EQ(run_hockey_fed(endless, gone[1]).status, broken_pipe);
  close(gone[1]);
}

} // namespace
