// The readers on arbitrary bytes, in pieces of any size. On plain input
// every read is followed by a reference reading of the same bytes: the
// same token, the same value (strtof, given a point for a decimal comma, and
// strtol decide), the same bytes taken. On typed UTF-8 input the invariants
// alone are checked.
#include "check.h"
#include "console.h"
#include "memory_console.h"
#include "port.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
// Plain range tests keep these helpers independent of the locale and defined for negative char
// values.
bool digit(char c) {
  return c >= '0' && c <= '9';
}
// Setting bit 0x20 folds upper case letters to lower case.
bool hex(char c) {
  return digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// Holds text by reference, so the string must outlive it. On plain input, at is kept equal to the
// number of bytes the readers have taken.
struct Reference {
  const std::string &text;
  std::size_t at = 0;
  // Past the end this gives 0, the same as a NUL byte in the text; more() tells the two apart.
  char get(std::size_t k) const {
    return at + k < text.size() ? text[at + k] : 0;
  }
  bool more(std::size_t k) const { return at + k < text.size(); }
  void skip_space() {
    while (more(0) && space(get(0))) ++at;
  }
  std::size_t word_end() const {
    std::size_t e = at;
    while (e < text.size() && !space(text[e])) ++e;
    return e;
  }
  // The length of the longest real at the front, 0 if there is none. A
  // comma stands for the decimal point.
  std::size_t real_length() const {
    std::size_t k = get(0) == '+' || get(0) == '-';
    std::size_t digits = 0;
    while (more(k) && digit(get(k))) ++k, ++digits;
    if (more(k) && (get(k) == '.' || get(k) == ',')) {
      ++k;
      while (more(k) && digit(get(k))) ++k, ++digits;
    }
    // Digits on either side of the point count, so "5." and ".5" are numbers while "-" and "." are
    // not.
    if (digits == 0) return 0;
    // The exponent belongs to the number only when a digit follows it: "1.5e3" has length 5, but
    // "1.5e+" has length 3 and leaves "e+" unread.
    if (more(k) && (get(k) | 0x20) == 'e') {
      std::size_t e = k + 1;
      if (more(e) && (get(e) == '+' || get(e) == '-')) ++e;
      if (more(e) && digit(get(e))) {
        while (more(e) && digit(get(e))) ++e;
        k = e;
      }
    }
    return k;
  }
  std::size_t integer_length() const {
    std::size_t k = get(0) == '+' || get(0) == '-';
    if (!more(k) || !digit(get(k))) return 0;
    // The prefix counts only with a hex digit after it. "0x1F" has length 4, but "0xg" falls to
    // the octal branch and has length 1, as does "089".
    if (get(k) == '0' && more(k + 2) && (get(k + 1) | 0x20) == 'x' &&
        hex(get(k + 2))) {
      k += 2;
      while (more(k) && hex(get(k))) ++k;
    } else if (get(k) == '0') {
      while (more(k) && get(k) >= '0' && get(k) <= '7') ++k;
    } else {
      while (more(k) && digit(get(k))) ++k;
    }
    return k;
  }
};

void check_word(const char *nome, Read r) {
  if (r != Read::ok) return;
  std::size_t n = std::strlen(nome);
  CHECK(n >= 1 && n <= 39);
  for (std::size_t k = 0; k < n; ++k) CHECK(!space(nome[k]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  if (size == 0) return 0;
  // The bits overlap in use: the top bit chooses typed input, the next one large pieces, the low
  // three the piece size, and config >> 3 the first operation. For example, 0x0A gives plain input
  // in pieces of 3 bytes, starting with read_real.
  const unsigned config = data[0];
  const bool typed = (config & 0x80) != 0;
  const std::size_t chunk = (config & 0x40) ? 1 << 20 : 1 + (config & 7);
  const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
  open_memory(text, chunk, {.utf8_input = typed});
  Reference ref{text};
  for (unsigned op = config >> 3;; ++op) {
    const std::size_t before = input_taken();
    ref.skip_space();
    Read r = Read::end;
    switch (op % 5) {
    case 0: {
      char nome[40];
      // Filled with nonzero bytes so that a missing terminator is not hidden by a zero that
      // happened to be there.
      std::memset(nome, 'x', sizeof nome);
      r = read_word(nome, sizeof nome);
      check_word(nome, r);
      if (!typed && r != Read::end) {
        std::size_t end = ref.word_end();
        std::string token = text.substr(ref.at, end - ref.at);
        // A word over 39 bytes or holding a NUL must be refused, yet the whole of it is still
        // taken, so ref.at moves to its end either way.
        bool fits = token.size() <= 39 && token.find('\0') == std::string::npos;
        CHECK((r == Read::ok) == fits);
        if (fits) CHECK(token == nome);
        ref.at = end;
      }
      break;
    }
    case 1: {
      float value = 0;
      r = read_real(value);
      if (r == Read::ok) CHECK(!std::isnan(value));
      if (!typed && r != Read::end) {
        std::size_t n = ref.real_length();
        CHECK((r == Read::ok) == (n > 0));
        if (n > 0) {
          std::string token = text.substr(ref.at, n);
          std::replace(token.begin(), token.end(), ',', '.');
          float expected = std::strtof(token.c_str(), nullptr);
          // Comparing bits also tells -0 from 0, which == would not.
          CHECK(std::bit_cast<std::uint32_t>(value) ==
                std::bit_cast<std::uint32_t>(expected));
          ref.at += n;
        }
      }
      break;
    }
    case 2: {
      std::int16_t value = 0;
      r = read_integer(value);
      if (!typed && r != Read::end) {
        std::size_t n = ref.integer_length();
        CHECK((r == Read::ok) == (n > 0));
        if (n > 0) {
          std::string token = text.substr(ref.at, n);
          char *end = nullptr;
          long expected = std::strtol(token.c_str(), &end, 0);
          // Base 0 lets strtol choose the base from the prefix. This checks the reference itself:
          // strtol must stop exactly where integer_length did.
          CHECK(end == token.c_str() + n);
          // Values outside 16 bits are held to the nearest limit, so "40000" must read as 32767.
          expected = expected < -32768  ? -32768
                     : expected > 32767 ? 32767
                                        : expected;
          CHECK(value == expected);
          ref.at += n;
        }
      }
      break;
    }
    case 4: {
      // Every real below zero is refused and the question asked again.
      float value = 0;
      // The question is a single byte, so the growth of the output is the number of times it was
      // asked again.
      const std::size_t written = memory_output().size();
      r = read_real_not_below_zero(value, "?"_text);
      if (r == Read::ok) CHECK(!(value < 0.0f));
      const std::size_t asked = memory_output().size() - written;
      if (!typed) {
        std::size_t refused = 0, n;
        float expected = 0;
        // Follows the refusals one by one. For "-1 -2 5" it passes two numbers, stops at 5 and
        // expects two question marks. A "-0" is not below zero and is accepted.
        for (;; ref.skip_space()) {
          n = ref.real_length();
          if (n == 0) break;
          std::string token = text.substr(ref.at, n);
          std::replace(token.begin(), token.end(), ',', '.');
          expected = std::strtof(token.c_str(), nullptr);
          if (!(expected < 0.0f)) break;
          ref.at += n;
          ++refused;
        }
        CHECK(asked == refused);
        // With no number at the front, leftover bytes mean a refused token and none mean the end
        // of input.
        CHECK(r == (n > 0         ? Read::ok
                    : ref.more(0) ? Read::refused
                                  : Read::end));
        if (n > 0) {
          CHECK(std::bit_cast<std::uint32_t>(value) ==
                std::bit_cast<std::uint32_t>(expected));
          ref.at += n;
        }
      }
      break;
    }
    case 3:
      skip_word();
      if (!typed) ref.at = ref.word_end();
      // skip_word's result is not used here, so the bytes taken decide whether it met the end.
      r = input_taken() > before ? Read::ok : Read::end;
      break;
    }
    if (r == Read::end) {
      // A reader may report the end only when nothing but white space was left.
      CHECK(typed || !ref.more(0));
      break;
    }
    // A refused number is still in the input and would be met again by the next read. read_word,
    // operation 0, has already taken its refused word, so skipping there would lose the one after
    // it.
    if (r == Read::refused && op % 5 != 0) {
      skip_word(); // what the dialogue does with a token that is no number
      if (!typed) ref.at = ref.word_end();
    }
    CHECK(input_taken() > before); // every pass takes input: no endless loop
    if (!typed) CHECK(input_taken() == ref.at);
  }
  return 0;
}
