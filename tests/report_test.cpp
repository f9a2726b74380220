// Whole runs that end in the best-score report: the score of each player,
// the search for the best, ties, and every way a number is shown, whatever
// the locale.
#include "dialogue.h"
#include "locales.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <string>

using namespace dialogue;

namespace {

// The bytes of a run's output after the last prompt, the reports alone.
std::string reports_of(const std::string &input) {
  Outcome run = run_hockey(input);
  EXPECT_EQ(run.status, 0) << input;
  std::size_t last = run.output.rfind(cont);
  return last == std::string::npos ? run.output
                                   : run.output.substr(last + cont.size());
}

// Each case's input, its one report, and why it is a case.
struct Scored {
  std::string input;
  Shown shown; // idade, golos, peso, pres, pen, factor, nome, media
  const char *why;
};

TEST(Report, ScoreOfEachPlayer) {
  const Scored cases[] = {
      {rui + "1", example("Rui"), "the example player"},
      {"Rui 25 180 75 10 20 8 0.5 1",
       {" 25", " 10", " 75", " 20", "  8", " 0.50", "Rui", " 29.00"},
       "the factor scales the whole score"},
      {"Rui 25 180 75 10 20 8 0 1",
       {" 25", " 10", " 75", " 20", "  8", " 0.00", "Rui", "  0.00"},
       "a factor of 0"},
      {"Rui 25 180 75 10 20 8 -0.25 1",
       {" 25", " 10", " 75", " 20", "  8", "-0.25", "Rui", "-14.50"},
       "a negative factor"},
      {"Zero 0 0 0 0 0 0 1 1",
       {"  0", "  0", "  0", "  0", "  0", " 1.00", "Zero", "  0.00"},
       "all zero"},
      {"Velho 30 0 0 0 0 0 1 1",
       {" 30", "  0", "  0", "  0", "  0", " 1.00", "Velho", "-30.00"},
       "the age alone counts against"},
      {"Ana 7.25 100.5 49.5 1.5 2.5 3 2 1",
       {"  7", "  2", " 50", "  2", "  3", " 2.00", "Ana", " 55.00"},
       "every term counts: 1.5 + 2.5 + 3/4 + (100.5 + 49.5)/5 - 7.25 = "
       "27.5, times 2"},
      {"A 0 0 0 0 0 0 -1 1",
       {"  0", "  0", "  0", "  0", "  0", "-1.00", "A", " -0.00"},
       "a negative zero score keeps its sign"},
      {"A 0 0 0 3e38 3e38 0 1 1",
       {"  0", "300000000549775575777803994281145270272", "  0",
        "300000000549775575777803994281145270272", "  0", " 1.00", "A",
        "   inf"},
       "a score beyond the range is infinite"},
      {"A 0 0 0 1e30 0 0 -1e30 1",
       {"  0", "1000000015047466219876688855040", "  0", "  0", "  0",
        "-1000000015047466219876688855040.00", "A", "  -inf"},
       "and so is one below it"},
      {"A 0 0 0 1 5.9604644775390625e-08 "
       "3.4694469519536141888238489627838134765625e-18 1048576 1",
       {"  0", "  1", "  0", "  0", "  0", "1048576.00", "A", "1048576.12"},
       "extended precision decides the rounding: goals 1 plus 2^-24 games "
       "is a binary32 halfway point; a quarter of 2^-58 penalty minutes "
       "lies just above it, which extended precision holds and double does "
       "not. Scaled by 2^20, the score is 1048576.125 where double steps "
       "would round to 1048576"},
      {"V 37 152.3 119 15.02 38 114.8 1.25 1",
       {" 37", " 15", "119", " 38", "115", " 1.25", "V", "123.72"},
       "typed decimals whose score is 123.724998 with a 64-bit significand "
       "and 123.725006 with 53 or 113 bits"},
      {"B 0 0 0 1 5.9604644775390625e-08 1e-20 1048576 1",
       {"  0", "  1", "  0", "  0", "  0", "1048576.00", "B", "1048576.00"},
       "1 + 2^-24 is a binary32 halfway point; a quarter of 1e-20 beside it "
       "is lost in 64 bits (and in 53), kept in 113, which would round up "
       "to 1048576.12"},
  };
  for (const Scored &c : cases)
    EXPECT_EQ(reports_of(c.input), report(c.shown)) << c.why;
}

// The best score is the largest, not-a-number below every number; every
// player who has it is reported, in entry order.
TEST(Report, EveryPlayerWithTheBestScore) {
  // An infinite factor times a zero bracket, and infinity minus infinity,
  // are not numbers.
  const std::string nan_a = "N 0 0 0 0 0 0 1e39 ";
  const std::string nan_b = "M 1e39 0 0 1e39 0 0 1 ";
  const std::string nan_a_report =
      report({"  0", "  0", "  0", "  0", "  0", "  inf", "N", "   nan"});
  const std::string nan_b_report =
      report({"inf", "inf", "  0", "  0", "  0", " 1.00", "M", "   nan"});
  const std::string five = "F 0 0 0 5 0 0 1 ";
  const std::string five_report =
      report({"  0", "  5", "  0", "  0", "  0", " 1.00", "F", "  5.00"});
  const struct {
    std::string input, reports;
    const char *why;
  } cases[] = {
      {rui + "0 Ana 1 0 0 0 0 0 1 0 Eva 25 180 75 10 20 8 1 1",
       rui_report + example_report("Eva"), "a tie, reported in entry order"},
      {"A 0 0 0 1 0 0 1 0 B 0 0 0 3 0 0 1 0 C 0 0 0 2 0 0 1 1",
       report({"  0", "  3", "  0", "  0", "  0", " 1.00", "B", "  3.00"}),
       "the best between worse ones"},
      {"A 30 0 0 0 0 0 1 0 B 20 0 0 0 0 0 1 0 C 40 0 0 0 0 0 1 1",
       report({" 20", "  0", "  0", "  0", "  0", " 1.00", "B", "-20.00"}),
       "every score negative: the least negative wins"},
      {nan_a + "0 " + five + "1", five_report, "a number after not-a-number"},
      {five + "0 " + nan_a + "1", five_report, "a number before not-a-number"},
      {nan_a + "0 " + five + "0 " + nan_b + "1", five_report,
       "a number between two that are none"},
      {nan_a + "0 " + nan_b + "1", nan_a_report + nan_b_report,
       "no number at all: every player is reported"},
      {nan_b + "1", nan_b_report, "one player that is no number"},
      {"N 0 0 0 0 0 0 1e39 0 I 1e39 0 0 0 0 0 1 1",
       report({"inf", "  0", "  0", "  0", "  0", " 1.00", "I", "  -inf"}),
       "minus infinity still beats not-a-number"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(reports_of(c.input), c.reports) << c.why;
}

TEST(Report, FixedPointRoundsTheExactValueHalfToEven) {
  struct {
    const char *age, *shown;
  } cases[] = {
      {"9.5", " 10"}, {"24.5", " 24"},      {"25.5", " 26"}, {"0.5", "  0"},
      {"100", "100"}, {"12345.6", "12346"}, {"-0", " -0"},   {"1e39", "inf"},
  };
  for (auto &c : cases) {
    std::string out = reports_of(std::string("A ") + c.age + " 0 0 0 0 0 0 1");
    EXPECT_NE(out.find(std::string(" Tem") + c.shown + " anos"),
              std::string::npos)
        << c.age << ": " << out;
  }
  // 0.125 and 9.996 are stored as binary32 just below and above them.
  EXPECT_EQ(
      reports_of("A 0 0 0 0 0 0 0.125 1"),
      report({"  0", "  0", "  0", "  0", "  0", " 0.12", "A", "  0.00"}));
  EXPECT_EQ(
      reports_of("A 0 0 0 9.996 0 0 1 1"),
      report({"  0", " 10", "  0", "  0", "  0", " 1.00", "A", " 10.00"}));
}

TEST(Report, DecimalPointIsAPointWhateverTheLocale) {
  LOCALE_OR_SKIP(path, "UTF-8");
  ASSERT_TRUE(locale_says(path, "pt_PT.UTF-8", RADIXCHAR, ","));
  // Numbers of more than seven digits, or with an exponent, are converted
  // by the C library, whose idea of the decimal point follows the locale.
  Outcome run =
      run_hockey("Rui 25.000000000 1.8e2 75 10 20 8 1.0000000000 1",
                 {"LOCPATH=" + path, "LANG=pt_PT.UTF-8", "LC_ALL=pt_PT.UTF-8"});
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
  EXPECT_EQ(run.status, 0);
}

TEST(Report, OnePlayerIsComparedWithItself) {
  Outcome run = run_hockey(rui + "1");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
  EXPECT_EQ(run.status, 0);
}

} // namespace
