// The readers on in-memory input: every form a word, a real and an integer
// can take, what each leaves in the input, tokens after runs of blanks and
// words of any length, and reads that span the seams between reads of the
// underlying stream.
#include "console.h"
#include "memory_console.h"
#include "mismatches.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// Reads are tried with the input handed over whole and in small pieces.
const std::size_t chunks[] = {1, 2, 3, 1 << 20};

// The next word of the input, or "<end>" once it is gone.
std::string rest() {
  char word[64];
  Read r = read_word(word, sizeof word);
  return r == Read::end ? "<end>" : word;
}

struct RealCase {
  const char *input;
  Read outcome;
  const char *value; // what strtof makes of it, as the reference
  const char *left;  // the next word after the read
};

const RealCase real_cases[] = {
    {"5", Read::ok, "5", "<end>"},
    {" \t\n\v\f\r5 ", Read::ok, "5", "<end>"},
    {"5.", Read::ok, "5", "<end>"},
    {".5", Read::ok, "0.5", "<end>"},
    {"-.5x", Read::ok, "-0.5", "x"},
    {"+5", Read::ok, "5", "<end>"},
    {"-0", Read::ok, "-0", "<end>"},
    {"-0.0e5", Read::ok, "-0", "<end>"},
    {"1e", Read::ok, "1", "e"},
    {"1e+", Read::ok, "1", "e+"},
    {"1e-x", Read::ok, "1", "e-x"},
    {"1E3", Read::ok, "1000", "<end>"},
    {"1e+3", Read::ok, "1000", "<end>"},
    {"2.5e-3", Read::ok, "2.5e-3", "<end>"},
    {"12abc", Read::ok, "12", "abc"},
    {"0.0000000000000000", Read::ok, "0", "<end>"},
    {"-.0000000000000000000000 x", Read::ok, "-0", "x"},
    {"0.0000000000000001", Read::ok, "1e-16", "<end>"},
    {"1.5.5", Read::ok, "1.5", ".5"},
    {"0x10", Read::ok, "0", "x10"},
    {"1e39", Read::ok, "1e39", "<end>"},
    {"-1e39", Read::ok, "-1e39", "<end>"},
    {"1e-50", Read::ok, "1e-50", "<end>"},
    {"-1e-50", Read::ok, "-1e-50", "<end>"},
    {"3.4028235e38", Read::ok, "3.4028235e38", "<end>"},
    {"3.4028236e38", Read::ok, "3.4028236e38", "<end>"},
    {"1.4e-45", Read::ok, "1.4e-45", "<end>"},
    {"1e999999999999999999999", Read::ok, "1e400", "<end>"},
    {"1e-999999999999999999999", Read::ok, "1e-400", "<end>"},
    {"16777217", Read::ok, "16777216", "<end>"},
    {"0.0000000001 ", Read::ok, "1e-10", "<end>"},
    {"0.0009999999 ", Read::ok, "0.0009999999", "<end>"},
    {"-0.00000002147 ", Read::ok, "-0.00000002147", "<end>"},
    {"0.00001234567 ", Read::ok, "0.00001234567", "<end>"},
    {"0.000000000001 ", Read::ok, "1e-12", "<end>"},
    {"0.000002147483 ", Read::ok, "0.000002147483", "<end>"},
    {"16777217.0000000000000000000000000000000000000000000000000000000000"
     "00000000000000000000000000000000000000000000000000000000000000000001",
     Read::ok, "16777218", "<end>"},
    {".", Read::refused, nullptr, "."},
    {".e5", Read::refused, nullptr, ".e5"},
    {"-", Read::refused, nullptr, "-"},
    {"- 5", Read::refused, nullptr, "-"},
    {"+-5", Read::refused, nullptr, "+-5"},
    {"e5", Read::refused, nullptr, "e5"},
    {"inf", Read::refused, nullptr, "inf"},
    {"-inf", Read::refused, nullptr, "-inf"},
    {"nan", Read::refused, nullptr, "nan"},
    {"abc", Read::refused, nullptr, "abc"},
    {"", Read::end, nullptr, "<end>"},
    {" \n\n\t ", Read::end, nullptr, "<end>"},
};

// Reads one real from `input`, handed over `chunk` bytes at a time: the
// outcome and value of case `c`, then `left` as the next word.
void expect_real(const RealCase &c, const std::string &input, std::size_t chunk,
                 const std::string &left) {
  SCOPED_TRACE("input \"" + input + "\", chunk " + std::to_string(chunk));
  open_memory(input, chunk);
  float value = 42.0f;
  ASSERT_EQ(read_real(value), c.outcome);
  if (c.value != nullptr) {
    EXPECT_TRUE(same_as_strtof(value, c.value)) << value << " for " << c.value;
  } else {
    EXPECT_EQ(value, 42.0f) << "a failed read stores nothing";
  }
  EXPECT_EQ(rest(), left);
}

TEST(ReadReal, EveryForm) {
  for (std::size_t chunk : chunks)
    for (const RealCase &c : real_cases)
      ASSERT_NO_FATAL_FAILURE(expect_real(c, c.input, chunk, c.left));
}

// A comma stands for the decimal point: the value is what strtof makes of
// the same number with a point.
const RealCase comma_cases[] = {
    {"1,5", Read::ok, "1.5", "<end>"},
    {",5", Read::ok, "0.5", "<end>"},
    {"5,", Read::ok, "5", "<end>"},
    {"1,5e1", Read::ok, "15", "<end>"},
    {"-,5", Read::ok, "-0.5", "<end>"},
    {"+1,25x", Read::ok, "1.25", "x"},
    {"1,5,2", Read::ok, "1.5", ",2"},
    {"1,5.2", Read::ok, "1.5", ".2"},
    {"1.5,2", Read::ok, "1.5", ",2"},
    {"5,,", Read::ok, "5", ","},
    {"0,00000001", Read::ok, "1e-8", "<end>"},
    {"3,14159265358979323846", Read::ok, "3.14159265358979323846", "<end>"},
    {"16777217,0000000000000000000000000000000000000000000000000000000000001",
     Read::ok, "16777218", "<end>"},
    {",", Read::refused, nullptr, ","},
    {",e5", Read::refused, nullptr, ",e5"},
    {"-,", Read::refused, nullptr, "-,"},
    {",,5", Read::refused, nullptr, ",,5"},
};

TEST(ReadReal, CommaForTheDecimalPoint) {
  // Each number also with a word after it: the one-pass reader takes only
  // numbers that end inside the buffer.
  for (std::size_t chunk : chunks)
    for (const RealCase &c : comma_cases)
      for (std::string after : {"", " z"}) {
        std::string left =
            c.left == std::string("<end>") && !after.empty() ? "z" : c.left;
        ASSERT_NO_FATAL_FAILURE(expect_real(c, c.input + after, chunk, left));
      }
}

TEST(ReadInteger, CommaEndsAnInteger) {
  open_memory("0,5");
  std::int16_t value = 42;
  ASSERT_EQ(read_integer(value), Read::ok);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(rest(), ",5");
}

TEST(ReadReal, Limits) {
  struct {
    const char *input;
    float value;
  } cases[] = {
      {"1e39", INFINITY},
      {"-1e39", -INFINITY},
      {"1e-50", 0.0f},
      {"3.4028235e38", 3.4028235e38f},
      {"3.4028236e38", INFINITY},
      {"1.4e-45", 1.4e-45f},
      {"0.7e-45", 0.0f},
      {"0.71e-45", 1.4e-45f},
  };
  for (auto &c : cases) {
    open_memory(c.input);
    float value;
    ASSERT_EQ(read_real(value), Read::ok);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(value),
              std::bit_cast<std::uint32_t>(c.value))
        << c.input;
  }
}

TEST(ReadReal, ShortFormsWithTenToTwelveDecimalsRoundLikeStrtof) {
  // Up to ten decimals a short number is one exact division; beyond that
  // the power of ten is no longer exact, and the reader must not use it.
  std::mt19937_64 random(1011);
  Mismatches mismatches;
  for (int decimals : {10, 11, 12})
    for (int digits = 1; digits <= 7; ++digits)
      for (int k = 0; k < 2000; ++k) {
        std::string n = std::to_string(random() % 9 + 1);
        while (static_cast<int>(n.size()) < digits)
          n += static_cast<char>('0' + random() % 10);
        std::string text = "0." + std::string(decimals - digits, '0') + n + " ";
        open_memory(text);
        float value;
        if (read_real(value) != Read::ok || !same_as_strtof(value, text))
          mismatches.add([&] { return "mismatch on " + text; });
      }
  EXPECT_EQ(mismatches.count, 0);
}

TEST(ReadReal, LongFormsRoundLikeStrtof) {
  const std::string cases[] = {
      std::string("0.").append(300, '0').append("12e310"),
      std::string(400, '0').append("1.5"),
      std::string("1").append(200, '0').append("e-190"),
      std::string("16777217.").append(5000, '0').append("1"),
      std::string("16777217.").append(5000, '0'),
      "3.40282356779733661637539395458142568448e38",
      std::string("3.40282356779733661637539395458142568447")
          .append(300, '9')
          .append("e38"),
  };
  for (std::size_t chunk : chunks)
    for (const std::string &c : cases) {
      open_memory(c, chunk);
      float value;
      ASSERT_EQ(read_real(value), Read::ok);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(value),
                std::bit_cast<std::uint32_t>(std::strtof(c.c_str(), nullptr)))
          << c.substr(0, 60);
      EXPECT_EQ(rest(), "<end>");
    }
}

TEST(ReadReal, AnswersOnOneLineServeSeveralReads) {
  open_memory("25 180\n\n   75\n");
  float a, b, c;
  ASSERT_EQ(read_real(a), Read::ok);
  ASSERT_EQ(read_real(b), Read::ok);
  ASSERT_EQ(read_real(c), Read::ok);
  EXPECT_EQ(a, 25.0f);
  EXPECT_EQ(b, 180.0f);
  EXPECT_EQ(c, 75.0f);
  EXPECT_EQ(read_real(a), Read::end);
}

// A run of refusals: each answer below zero is taken and the question
// written again, until one is not below zero, or no number, or the end.
struct RefusalCase {
  const char *input;
  Read outcome;
  int asked; // how many times the question is written again
  float value;
  const char *left;
};

const RefusalCase refusal_cases[] = {
    {"7", Read::ok, 0, 7.0f, "<end>"},
    {"-1 -22 -3 7 8", Read::ok, 3, 7.0f, "8"},
    {"-1 -0 8", Read::ok, 1, -0.0f, "8"}, // negative zero is taken
    {"-1\n-0.000", Read::ok, 1, -0.0f, "<end>"},
    {"-1 -1e-50", Read::ok, 1, -0.0f, "<end>"}, // rounds to negative zero
    {"-1.5 -1e2 -12345678 -1,5 2", Read::ok, 4, 2.0f, "<end>"},
    {"-1   -2\t-3 4", Read::ok, 3, 4.0f, "<end>"},
    {"-1 -1x", Read::refused, 2, -1.0f, "x"}, // -1, then x is no number
    {"-1 -", Read::refused, 1, -1.0f, "-"},
    {"-1 -1", Read::end, 2, -1.0f, "<end>"},
    {"-0x1 3", Read::ok, 0, -0.0f, "x1"},
};

TEST(ReadRealNotBelowZero, RefusesEveryNumberBelowZero) {
  for (std::size_t chunk : chunks)
    for (const RefusalCase &c : refusal_cases) {
      SCOPED_TRACE(std::string("input \"") + c.input + "\", chunk " +
                   std::to_string(chunk));
      open_memory(c.input, chunk);
      float value = 99;
      ASSERT_EQ(read_real_not_below_zero(value, "?"_text), c.outcome);
      EXPECT_EQ(memory_output(), std::string(c.asked, '?'));
      if (c.outcome != Read::end) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value),
                  std::bit_cast<std::uint32_t>(c.value));
      }
      EXPECT_EQ(rest(), c.left);
    }
}

struct IntegerCase {
  const char *input;
  Read outcome;
  int value;
  const char *left;
};

const IntegerCase integer_cases[] = {
    {"0", Read::ok, 0, "<end>"},
    {"00", Read::ok, 0, "<end>"},
    {"+0", Read::ok, 0, "<end>"},
    {"-0", Read::ok, 0, "<end>"},
    {"0x0", Read::ok, 0, "<end>"},
    {"0X0", Read::ok, 0, "<end>"},
    {"0x", Read::ok, 0, "x"},
    {"0xg", Read::ok, 0, "xg"},
    {"08", Read::ok, 0, "8"},
    {"017", Read::ok, 15, "<end>"},
    {"0x1F", Read::ok, 31, "<end>"},
    {"-0x1f", Read::ok, -31, "<end>"},
    {"1", Read::ok, 1, "<end>"},
    {"-3", Read::ok, -3, "<end>"},
    {"32767", Read::ok, 32767, "<end>"},
    {"-32768", Read::ok, -32768, "<end>"},
    {"65536", Read::ok, 32767, "<end>"},
    {"-65536", Read::ok, -32768, "<end>"},
    {"4294967296", Read::ok, 32767, "<end>"},
    {"0x10000", Read::ok, 32767, "<end>"},
    {"0200000", Read::ok, 32767, "<end>"},
    {"99999999999999999999999999999999999999", Read::ok, 32767, "<end>"},
    {"5abc", Read::ok, 5, "abc"},
    {"1.5", Read::ok, 1, ".5"},
    {"\n\n 7", Read::ok, 7, "<end>"},
    {"x", Read::refused, 0, "x"},
    {"+", Read::refused, 0, "+"},
    {"-x", Read::refused, 0, "-x"},
    {"- 1", Read::refused, 0, "-"},
    {"", Read::end, 0, "<end>"},
    {"  \n", Read::end, 0, "<end>"},
};

// Integers after another, so that a read of the stream may end in the
// middle of one with the buffer holding the start of it.
TEST(ReadInteger, IntegerCutByTheEndOfARead) {
  for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
    open_memory("1 32767 -22 0x1F 017 0 +5 40000", chunk);
    for (int expected : {1, 32767, -22, 31, 15, 0, 5, 32767}) {
      std::int16_t value = 42;
      ASSERT_EQ(read_integer(value), Read::ok) << "chunk " << chunk;
      EXPECT_EQ(value, expected) << "chunk " << chunk;
    }
    EXPECT_EQ(rest(), "<end>");
  }
}

TEST(ReadInteger, EveryForm) {
  for (std::size_t chunk : chunks)
    for (const IntegerCase &c : integer_cases) {
      SCOPED_TRACE(std::string("input \"") + c.input + "\", chunk " +
                   std::to_string(chunk));
      open_memory(c.input, chunk);
      std::int16_t value = 42;
      ASSERT_EQ(read_integer(value), c.outcome);
      EXPECT_EQ(value, c.outcome == Read::ok ? c.value : 42);
      EXPECT_EQ(rest(), c.left);
    }
}

struct WordCase {
  std::string input;
  Read outcome;
  std::string word;
  const char *left;
};

const std::string nome39(39, 'n');

const WordCase word_cases[] = {
    {"Rui", Read::ok, "Rui", "<end>"},
    {"Rui Costa", Read::ok, "Rui", "Costa"},
    {"\n\n \t Rui\n", Read::ok, "Rui", "<end>"},
    {"Jo\306o", Read::ok, "Jo\306o", "<end>"},
    {"\200\377\240", Read::ok, "\200\377\240", "<end>"},
    {nome39 + " x", Read::ok, nome39, "x"},
    {nome39 + "n x", Read::refused, "", "x"},
    {std::string(5000, 'w') + "\nx", Read::refused, "", "x"},
    {std::string("a\0b c", 5), Read::refused, "", "c"},
    {"", Read::end, "", "<end>"},
    {"\n \n", Read::end, "", "<end>"},
};

TEST(ReadWord, EveryForm) {
  for (std::size_t chunk : chunks)
    for (const WordCase &c : word_cases) {
      SCOPED_TRACE("input of " + std::to_string(c.input.size()) +
                   " bytes, chunk " + std::to_string(chunk));
      open_memory(c.input, chunk);
      char nome[40];
      std::memset(nome, '#', sizeof nome);
      ASSERT_EQ(read_word(nome, sizeof nome), c.outcome);
      if (c.outcome == Read::ok) {
        EXPECT_EQ(std::string(nome), c.word);
      }
      if (c.outcome != Read::end) {
        EXPECT_NE(std::memchr(nome, '\0', sizeof nome), nullptr)
            << "the field always ends with its zero byte";
      }
      EXPECT_EQ(rest(), c.left);
    }
}

// Runs of `n` white space bytes of every kind.
std::string blanks(std::size_t n) {
  std::string b;
  for (std::size_t k = 0; k < n; ++k) b += " \t\n\v\f\r"[k % 6];
  return b;
}

// Long runs of blanks and long words are scanned 64 bytes at a time after
// their first 16: runs and words on either side of those lengths, each
// followed by a token and enough input for a block to cover both.
TEST(ReadWord, TokenAfterALongRunOfBlanksOrALongWord) {
  const std::string tail = blanks(70) + "180" + blanks(70) + "x";
  for (std::size_t chunk : chunks)
    for (std::size_t n : {1, 15, 16, 17, 63, 64, 65, 79, 80, 81, 127, 128, 129,
                          143, 144, 145}) {
      const std::string word(n, 'w');
      const Read fits = n < 40 ? Read::ok : Read::refused;
      const WordCase cases[] = {
          {"Rui" + blanks(n) + "25" + tail, Read::ok, "Rui", "25"},
          {word + " 25" + tail, fits, word, "25"},
          {word + blanks(n) + "25" + tail, fits, word, "25"},
      };
      for (const WordCase &c : cases) {
        SCOPED_TRACE("run of " + std::to_string(n) + " in \"" +
                     c.input.substr(0, 4) + "...\", chunk " +
                     std::to_string(chunk));
        open_memory(c.input, chunk);
        char nome[40];
        ASSERT_EQ(read_word(nome, sizeof nome), c.outcome);
        if (c.outcome == Read::ok) {
          EXPECT_EQ(std::string(nome), c.word);
        }
        EXPECT_EQ(rest(), c.left);
        EXPECT_EQ(rest(), "180");
        EXPECT_EQ(rest(), "x");
        EXPECT_EQ(rest(), "<end>");
      }
    }
}

// Blanks are the blank and tab to carriage return alone: every other
// control byte, shift out (0x0E) among them, is part of a word, inside a
// name as between answers, in a short run of blanks as in one scanned 64
// bytes at a time.
TEST(ReadWord, ControlBytesButTheBlanksArePartOfTheWord) {
  for (int c = 1; c < 0x80; ++c) {
    if (c >= ' ' && c != 0x7F) continue;
    if (c >= '\t' && c <= '\r') continue;
    const std::string control(1, static_cast<char>(c));
    SCOPED_TRACE("byte " + std::to_string(c));
    for (std::size_t chunk : chunks) {
      open_memory("Ze" + control + "ca" + blanks(3) + control + blanks(3) +
                      "Rui" + blanks(20) + control + blanks(60) + "25" +
                      blanks(70) + "x",
                  chunk);
      EXPECT_EQ(rest(), "Ze" + control + "ca");
      EXPECT_EQ(rest(), control);
      EXPECT_EQ(rest(), "Rui");
      EXPECT_EQ(rest(), control) << "chunk " << chunk;
      EXPECT_EQ(rest(), "25");
    }
  }
}

TEST(ReadReal, AgeAfterSeventeenBlanksIsKept) {
  // A name, 17 blanks, the age, 70 blanks and the rest of a player.
  for (std::size_t chunk : chunks) {
    open_memory("Rui" + std::string(17, ' ') + "25" + std::string(70, ' ') +
                    "180 75 10 20 8 1 1",
                chunk);
    char nome[40];
    ASSERT_EQ(read_word(nome, sizeof nome), Read::ok);
    for (float expected : {25.0f, 180.0f, 75.0f, 10.0f, 20.0f, 8.0f, 1.0f}) {
      float value = 0;
      ASSERT_EQ(read_real(value), Read::ok);
      EXPECT_EQ(value, expected) << "chunk " << chunk;
    }
  }
}

TEST(ReadWord, NeverWritesBeyondTheField) {
  char guarded[48];
  std::memset(guarded, '#', sizeof guarded);
  open_memory(std::string(1000, 'z'));
  EXPECT_EQ(read_word(guarded, 40), Read::refused);
  for (std::size_t k = 40; k < sizeof guarded; ++k) EXPECT_EQ(guarded[k], '#');
}

TEST(SkipWord, DropsOneWordOnly) {
  open_memory("  abc12 7");
  skip_word();
  float value;
  ASSERT_EQ(read_real(value), Read::ok);
  EXPECT_EQ(value, 7.0f);
  skip_word(); // at the end of input it does nothing
  EXPECT_EQ(rest(), "<end>");
}

} // namespace
