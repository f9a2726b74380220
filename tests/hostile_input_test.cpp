// Input no operator would type: end of input at every byte of a dialogue,
// and random bytes of any length. The run always ends, with a sound status,
// having shown only the banner, prompts and whole reports.
#include "dialogue.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace dialogue;

namespace {

// Three players whose scores rise, each token a single character: a cut
// inside the input never shortens a token into another value.
const std::string players[] = {"A 9 0 0 1 0 0 1 0\n", "B 9 0 0 2 0 0 1 0\n",
                               "C 9 0 0 3 0 0 1 1\n"};

// Player k scores k + 1 goals less 9 years.
std::string report_of(int k) {
  return report({.idade = "  9",
                 .golos = "  " + std::to_string(k + 1),
                 .peso = "  0",
                 .pres = "  0",
                 .pen = "  0",
                 .factor = " 1.00",
                 .nome = std::string(1, static_cast<char>('A' + k)),
                 .media = " -" + std::to_string(8 - k) + ".00"});
}

// Whether `out` is what an operator may see: the banner, prompts, then the
// reports, each whole; at least one report when the status is 0, none when
// it is 1.
testing::AssertionResult well_formed(const std::string &out, int status) {
  if (out.compare(0, banner.size(), banner) != 0)
    return testing::AssertionFailure() << "no banner first";
  std::vector<std::string> prompts = {idade, altura, peso, golos, pres,
                                      pen,   factor, cont, full};
  for (int k = 1; k <= 24; ++k) prompts.push_back(name_prompt(k));
  std::size_t at = banner.size();
  while (at < out.size() &&
         out.compare(at, report_opening.size(), report_opening) != 0) {
    std::size_t was = at;
    for (const std::string &p : prompts)
      if (out.compare(at, p.size(), p) == 0) {
        at += p.size();
        break;
      }
    if (at == was)
      return testing::AssertionFailure() << "no prompt at byte " << at;
  }
  // Each report's texts, in order, between its opening and the next one.
  int reports = 0;
  for (; at < out.size(); ++reports) {
    std::size_t end = std::min(out.find(report_opening, at + 1), out.size());
    std::size_t k = at + report_opening.size();
    for (const std::string &part : report_texts) {
      k = out.find(part, k);
      if (k >= end)
        return testing::AssertionFailure()
               << "report at byte " << at << " lacks \"" << part << "\"";
      k += part.size();
    }
    if (k != end)
      return testing::AssertionFailure()
             << "report at byte " << at << " runs on past its end";
    at = end;
  }
  if ((status == 0) != (reports > 0))
    return testing::AssertionFailure()
           << reports << " reports with status " << status;
  return testing::AssertionSuccess();
}

TEST(HostileInput, EndOfInputAtEveryByte) {
  std::string input;
  std::vector<std::size_t> factor_at; // where each player's factor stands
  for (const std::string &p : players) {
    factor_at.push_back(input.size() + p.size() - 4);
    input += p;
  }
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    Outcome run = run_hockey(input.substr(0, cut));
    EXPECT_TRUE(well_formed(run.output, run.status));
    int complete = 0;
    while (complete < 3 && factor_at[complete] < cut) ++complete;
    if (complete == 0) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.output.find(report_opening), std::string::npos);
      continue;
    }
    EXPECT_EQ(run.status, 0);
    // The scores rise, so the last complete player is the one reported.
    const std::string last = report_of(complete - 1);
    ASSERT_GE(run.output.size(), last.size());
    EXPECT_EQ(run.output.substr(run.output.size() - last.size()), last);
    EXPECT_EQ(run.output.find(report_opening), run.output.size() - last.size());
  }
}

TEST(HostileInput, RandomBytesOfAnyLength) {
  std::mt19937_64 random(1);
  for (int n = 0; n < 300; ++n) {
    std::size_t size = n < 100 ? random() % 64 : random() % (1 << 16);
    std::string bytes(size, '\0');
    for (char &b : bytes) b = static_cast<char>(random());
    // Lean towards what the readers look for, so runs get far.
    if (n % 2)
      for (char &b : bytes)
        if (random() % 2) b = "0123456789 \n-+.eEx"[random() % 19];
    Outcome run = run_hockey(bytes);
    EXPECT_TRUE(run.status == 0 || run.status == 1)
        << "status " << run.status << " on input " << n;
    EXPECT_TRUE(well_formed(run.output, run.status)) << "input " << n;
  }
}

} // namespace
