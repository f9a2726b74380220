// Microbenchmarks of the readers and the fixed-point writer, beside the C
// and C++ libraries' own conversions, to choose between them; and of the
// score in software extended precision, beside the hardware's long double.
#include "console.h"
#include "evaluation.h"
#include "memory_console.h"
#include "score_in_long_double.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Many copies of one token, so that a read rarely meets the end of input.
std::string repeated(const char *token, int copies = 100000) {
  std::string text;
  for (int k = 0; k < copies; ++k) (text += token) += ' ';
  return text;
}

void reader(benchmark::State &state, const char *token) {
  const std::string input = repeated(token);
  open_memory(input);
  float value;
  for (auto _ : state) {
    if (read_real(value) == Read::end) {
      state.PauseTiming();
      open_memory(input);
      state.ResumeTiming();
      read_real(value);
    }
    benchmark::DoNotOptimize(value);
  }
}

void library_strtof(benchmark::State &state, const char *token) {
  for (auto _ : state) benchmark::DoNotOptimize(std::strtof(token, nullptr));
}

void library_from_chars(benchmark::State &state, const char *token) {
  const char *end = token + std::char_traits<char>::length(token);
  float value;
  for (auto _ : state) {
    std::from_chars(token, end, value);
    benchmark::DoNotOptimize(value);
  }
}

void integer_reader(benchmark::State &state) {
  const std::string input = repeated("0");
  open_memory(input);
  std::int16_t value;
  for (auto _ : state) {
    if (read_integer(value) == Read::end) {
      state.PauseTiming();
      open_memory(input);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(value);
  }
}

void writer(benchmark::State &state, float value, int width, int decimals) {
  open_memory("");
  for (auto _ : state) write_real(value, width, decimals);
  benchmark::ClobberMemory();
}

void library_snprintf(benchmark::State &state, float value, int width,
                      int decimals) {
  char text[64];
  for (auto _ : state)
    benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%*.*f", width,
                                           decimals,
                                           static_cast<double>(value)));
}

// A long word of UTF-8 typed input, `piece` repeated, read as one name:
// the translation to code page 850 and the reader's scan, a byte at a time.
void utf8_word(benchmark::State &state, const char *piece) {
  std::string input;
  while (input.size() < (1 << 20)) input += piece;
  input += " 7";
  char nome[40];
  for (auto _ : state) {
    open_memory(input, 1 << 16, {.utf8_input = true});
    benchmark::DoNotOptimize(read_word(nome, sizeof nome));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(input.size()));
}

// An answer below zero refused over and over, the question asked again each
// time, as a dialogue's checked field takes them.
void refusals(benchmark::State &state) {
  const std::string input = repeated("-1", 1 << 18) + "5";
  float value;
  for (auto _ : state) {
    open_memory(input);
    benchmark::DoNotOptimize(
        read_real_not_below_zero(value, "Digite a idade do jogador:"_text));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(input.size()));
}

// A fixed text written to redirected output, in code page 850 or UTF-8, a
// thousand times over a buffer's worth, the output thrown away between.
void text_writer(benchmark::State &state, bool utf8) {
  for (auto _ : state) {
    state.PauseTiming();
    open_memory("", 1 << 20, {.utf8_output = utf8});
    state.ResumeTiming();
    for (int k = 0; k < 1000; ++k)
      write_text("Digite o numero de presen\207as no ultimo campeonato:"_text);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// A player whose fields are all inexact decimals, so that every step rounds;
// and one without penalties, whose zero takes the score's general path.
const joga player = {37, 15.02f, 119, 152.3f, 38, 114.8f, 1.25f, "V"};
const joga no_penalties = {37, 15.02f, 119, 152.3f, 38, 0, 1.25f, "V"};

void software_score(benchmark::State &state, const joga &who) {
  joga p = who;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(score(p));
  }
}

// The same seven steps in long double (score_in_long_double.h).
void long_double_score(benchmark::State &state, const joga &who) {
  joga p = who;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(score_in_long_double(p));
  }
}

} // namespace

BENCHMARK_CAPTURE(reader, short_180, "180");
BENCHMARK_CAPTURE(reader, short_negative, "-1");
BENCHMARK_CAPTURE(reader, nine_digits, "3.14159265");
BENCHMARK_CAPTURE(reader, exponent, "1.5e3");
BENCHMARK_CAPTURE(library_strtof, short_180, "180");
BENCHMARK_CAPTURE(library_strtof, nine_digits, "3.14159265");
BENCHMARK_CAPTURE(library_from_chars, short_180, "180");
BENCHMARK_CAPTURE(library_from_chars, nine_digits, "3.14159265");
BENCHMARK(integer_reader);
BENCHMARK_CAPTURE(writer, score, 58.5f, 6, 2);
BENCHMARK_CAPTURE(writer, age, 25.0f, 3, 0);
BENCHMARK_CAPTURE(library_snprintf, score, 58.5f, 6, 2);
BENCHMARK_CAPTURE(library_snprintf, age, 25.0f, 3, 0);
BENCHMARK_CAPTURE(utf8_word, ascii, "A");
BENCHMARK_CAPTURE(utf8_word, accented, "\u00e3");
BENCHMARK(refusals);
BENCHMARK_CAPTURE(text_writer, cp850, false);
BENCHMARK_CAPTURE(text_writer, utf8, true);
BENCHMARK_CAPTURE(software_score, rounding, player);
BENCHMARK_CAPTURE(software_score, no_penalties, no_penalties);
BENCHMARK_CAPTURE(long_double_score, rounding, player);
BENCHMARK_CAPTURE(long_double_score, no_penalties, no_penalties);

BENCHMARK_MAIN();
