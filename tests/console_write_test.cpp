// Output: when it goes out, what whole runs write, and what they cost in
// writes.
#include "console.h"
#include "dialogue.h"
#include "evaluation.h"
#include "memory_console.h"
#include "mismatches.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(Output, GoesOutExactlyWhenAReadMustWait) {
  open_memory("a b\n");
  char word[40];
  write_text("P1");
  ASSERT_EQ(read_word(word, sizeof word), Read::ok); // waits: P1 is shown
  write_text("P2");
  ASSERT_EQ(read_word(word, sizeof word), Read::ok); // "b" is there already
  write_text("P3");
  ASSERT_EQ(read_word(word, sizeof word), Read::end); // waits again
  // The sizes are running totals: P1 alone makes 2 bytes, and P2, held back through the second
  // read, leaves together with P3 to make 6. This needs the input handed over whole, so that "b"
  // and its line end are already buffered.
  EXPECT_EQ(output_at_reads(), (std::vector<std::size_t>{2, 6}));
  EXPECT_EQ(memory_writes(), 2);
}

TEST(Output, ClearScreenWritesNothingWithoutATerminal) {
  open_memory("");
  clear_screen();
  write_text("x");
  EXPECT_EQ(memory_output(), "x");
}

TEST(Output, IntegersHaveNoPadding) {
  open_memory("");
  for (long v : {0L, 7L, -7L, 24L, 32767L, -32768L}) {
    write_integer(v);
    write_text("|");
  }
  EXPECT_EQ(memory_output(), "0|7|-7|24|32767|-32768|");
}

// What printf makes of a real with this width and number of decimals.
std::string printf_fixed(float value, int width, int decimals) {
  char text[64];
  // The longest finite float takes 43 characters here (sign, 39 digits, point, two decimals), so
  // the text is not cut and n is its true length. A much larger width or number of decimals would
  // need a larger array.
  int n = std::snprintf(text, sizeof text, "%*.*f", width, decimals,
                        static_cast<double>(value));
  return std::string(text, static_cast<std::size_t>(n));
}

std::string our_fixed(float value, int width, int decimals) {
  open_memory("");
  write_real(value, width, decimals);
  return memory_output();
}

TEST(Output, RealsAreWrittenAsPrintfWritesThem) {
  // Halves are ties that go to the even neighbour: 2.5 gives "2" without decimals, and 0.125 gives
  // "0.12" with two. 9.996 carries into a new digit, "10.00", while 9.995f is stored just below
  // its decimal form and gives "9.99". -0.004 keeps its sign as "-0.00". Times 100, 9.0071e13 and
  // 9.0072e13 fall on either side of 2^53, past which a double no longer holds every integer.
  const float cases[] = {
      0.0f,       -0.0f,      0.5f,       1.5f,          2.5f,
      24.5f,      25.5f,      9.5f,       0.125f,        0.375f,
      9.996f,     9.995f,     -0.004f,    -0.005f,       58.0f,
      100.0f,     1e-45f,     -1e-45f,    16777216.0f,   16777217.0f,
      9.0071e13f, 9.0072e13f, 9.0072e15f, 3.4028235e38f, -3.4028235e38f};
  for (float v : cases)
    for (auto [width, decimals] : {std::pair{6, 2}, {3, 0}, {5, 2}})
      EXPECT_EQ(our_fixed(v, width, decimals), printf_fixed(v, width, decimals))
          << v;
}

TEST(Output, RealsMatchPrintfOnARandomSample) {
  std::mt19937_64 random(62);
  Mismatches mismatches;
  for (int n = 0; n < 1000000; ++n) {
    // Every exponent is as likely; half the sample near the integers, where
    // the ties are.
    auto bits = static_cast<std::uint32_t>(random());
    float v = std::bit_cast<float>(bits);
    // n is odd here, so the integer is divided by 2, 8, 32 or 128, which a float holds exactly: 5
    // / 2 = 2.5 is a tie without decimals, 1 / 8 = 0.125 one with two.
    if (n % 2) v = std::ldexp(static_cast<float>(random() % 20000), -(n % 8));
    // printf may write a sign before a NaN where write_real writes none, so these values have
    // fixed expected texts in a test of their own.
    if (std::isnan(v) || std::isinf(v)) continue;
    for (auto [width, decimals] : {std::pair{6, 2}, {3, 0}, {5, 2}}) {
      std::string ours = our_fixed(v, width, decimals),
                  theirs = printf_fixed(v, width, decimals);
      if (ours != theirs)
        mismatches.add([&] {
          return "bits " + std::to_string(bits) + ": " + ours + " against " +
                 theirs;
        });
    }
  }
  EXPECT_EQ(mismatches.count, 0);
}

TEST(Output, InfinitiesAndNotANumberAreWords) {
  open_memory("");
  for (float v : {INFINITY, -INFINITY, NAN, -NAN}) {
    write_real(v, 6, 2);
    write_real(v, 3, 0);
    write_text("|");
  }
  // Words are padded on the left like numbers and never cut: "-inf" takes four places in a width
  // of three. A NaN loses its sign.
  EXPECT_EQ(memory_output(), "   infinf|  -inf-inf|   nannan|   nannan|");
}

TEST(Output, PipedRunOfTwentyFourPlayersTakesTwoWrites) {
  std::string input;
  for (int k = 0; k < 24; ++k) input += dialogue::rui + "0\n";
  open_memory(input);
  EXPECT_EQ(run(), 0);
  std::string expected = dialogue::banner;
  for (int k = 1; k <= 24; ++k) expected += dialogue::player(k);
  expected += dialogue::full;
  // Identical players tie for the best score, so all 24 are reported.
  for (int k = 0; k < 24; ++k) expected += dialogue::rui_report;
  EXPECT_EQ(memory_output(), expected);
  // The first write carries the greeting and first name prompt, when the first read waits; all the
  // rest goes out in the second.
  EXPECT_EQ(memory_writes(), 2);
  EXPECT_EQ(x, 23);
}

// Texts and numbers put straight into the output buffer, at every place
// near its end: each whole and in order, once the buffer has gone out.
TEST(Output, TextsAndNumbersAtTheEndOfTheBuffer) {
  for (bool utf8 : {false, true})
    for (std::size_t left = 0; left <= 40; ++left) {
      // What follows the filler is 23 bytes long, or 24 in UTF-8, where \306 becomes two bytes. So
      // the end of the buffer falls before, inside and after each piece as `left` grows to 40.
      SCOPED_TRACE((utf8 ? "UTF-8, " : "code page 850, ") +
                   std::to_string(left) + " bytes left");
      open_memory("", 1, {.utf8_output = utf8});
      const std::string filler(buffer_size - left, 'a');
      write_text(filler);
      write_real(-1234.5f, 9, 2);
      write_integer(-32768);
      write_text(" n\306o "_text);
      write_real(7, 3, 0);
      flush_output();
      EXPECT_EQ(memory_output(), filler + " -1234.50-32768" +
                                     (utf8 ? " não " : " n\306o ") + "  7");
    }
}

// Where two long texts first differ, and a little of each from there.
std::string first_difference(const std::string &ours,
                             const std::string &expected) {
  std::size_t at = 0;
  // If one text is the start of the other, `at` stops at the shorter one's size, where substr
  // still gives an empty string instead of throwing.
  while (at < ours.size() && at < expected.size() && ours[at] == expected[at])
    ++at;
  return "the output of " + std::to_string(ours.size()) + " bytes (" +
         std::to_string(expected.size()) + " expected) first differs at " +
         std::to_string(at) + ": \"" + ours.substr(at, 60) + "\" where \"" +
         expected.substr(at, 60) + "\" was expected";
}

TEST(Output, LargeOutputIsStreamed) {
  // A refusal storm writes far more than any buffer holds.
  std::string storm = "Rui";
  for (int k = 0; k < 100000; ++k) storm += " -1";
  open_memory(storm + " 25 180 75 10 20 8 1 1");
  EXPECT_EQ(run(), 0);
  std::string expected = dialogue::banner + dialogue::name_prompt(1);
  for (int k = 0; k < 100000; ++k) expected += dialogue::idade;
  // player(1) opens with the name prompt, already expected above, so it is cut off here. What
  // remains starts with the age prompt, making 100001 in all: one for each refused -1 and one for
  // the 25.
  expected += dialogue::player(1).substr(dialogue::name_prompt(1).size()) +
              dialogue::rui_report;
  // Comparing inside EXPECT_TRUE keeps a failure from printing both huge texts; the message is
  // built only when they differ.
  EXPECT_TRUE(memory_output() == expected)
      << first_difference(memory_output(), expected);
}

} // namespace
