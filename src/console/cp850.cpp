#include "cp850.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// The code page 850 byte of each character from U+0080 to U+00FF, or 0
// where the code page has none. Most of its characters are Latin-1's, and
// accented input is nearly all of them: one look-up instead of a search.
constexpr auto latin1_to_cp850 = [] {
  std::array<unsigned char, 128> table{};
  for (int k = 0; k < 128; ++k)
    if (cp850_upper[k] >= 0x80 && cp850_upper[k] < 0x100)
      table[cp850_upper[k] - 0x80] = static_cast<unsigned char>(0x80 + k);
  return table;
}();

// The code page 850 byte of a Unicode character, or -1 if it has none. The
// few beyond Latin-1, box drawing mostly, are searched for.
int cp850_from_unicode(char32_t character) {
  if (character < 0x80) return static_cast<int>(character);
  if (character < 0x100) {
    int byte = latin1_to_cp850[character - 0x80];
    return byte != 0 ? byte : -1;
  }
  for (int k = 0; k < 128; ++k)
    if (cp850_upper[k] == character) return 0x80 + k;
  return -1;
}

} // namespace

namespace {

// The range the byte after a lead byte must lie in; later continuation
// bytes are always 0x80 to 0xBF. This leaves out overlong forms, surrogates
// and values above U+10FFFF.
struct Lead {
  int length;
  unsigned char low, high;
};

Lead lead_of(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

} // namespace

namespace {

// ASCII, as nearly all of typed input is, is passed over a word at a time:
// a word of 8 bytes is ASCII when none has its high bit set.
using Word = std::uint64_t;
constexpr Word high_bits = 0x8080808080808080;

Word word_at(const unsigned char *p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// How many bytes of ASCII begin in[0, size), passed over a word at a time.
std::size_t ascii_length(const unsigned char *in, std::size_t size) {
  std::size_t k = 0;
  for (; size - k >= 32; k += 32)
    if ((word_at(in + k) | word_at(in + k + 8) | word_at(in + k + 16) |
         word_at(in + k + 24)) &
        high_bits)
      break;
  for (; size - k >= 8; k += 8)
    if (word_at(in + k) & high_bits) break;
  while (k < size && in[k] < 0x80) ++k;
  return k;
}

// Accented letters, as a name has them, are two bytes each, from the upper
// half of Latin-1: a lead byte C2 or C3 and a continuation byte. Sixteen such
// bytes are taken at once, as eight lanes of 16 bits.
using Lanes = std::uint16_t __attribute__((vector_size(16)));

// A lane as it holds the lead byte and the continuation byte in memory
// order, whatever the processor's byte order.
constexpr std::uint16_t lane(unsigned lead, unsigned next) {
  return static_cast<std::uint16_t>(std::endian::native == std::endian::little
                                        ? lead | next << 8
                                        : lead << 8 | next);
}

// Translates the 8 characters in the 16 bytes at `in` into 8 code page 850
// bytes at `out`, which may lie before `in` over them, if all are two bytes
// from Latin-1's upper half; false, and nothing written, if any is not.
bool latin1_pairs(const unsigned char *in, char *out) {
  Lanes v;
  std::memcpy(&v, in, sizeof v);
  constexpr std::uint16_t mask = lane(0xFE, 0xC0), form = lane(0xC2, 0x80);
  Lanes fits = (v & mask) == form; // all ones where the lane is such a pair
  Word halves[2];
  std::memcpy(halves, &fits, sizeof halves);
  if ((halves[0] & halves[1]) != ~Word{0}) return false;
  // The character less 0x80: the lead's low bit and the continuation's six.
  constexpr std::uint16_t lead_bit = lane(1, 0), low_six = lane(0, 0x3F);
  Lanes index = std::endian::native == std::endian::little
                    ? ((v & lead_bit) << 6) | ((v >> 8) & 0x3F)
                    : ((v >> 2) & 0x40) | (v & low_six);
  std::uint16_t k[8];
  std::memcpy(k, &index, sizeof k);
  for (int c = 0; c < 8; ++c) out[c] = static_cast<char>(latin1_to_cp850[k[c]]);
  return true;
}

} // namespace

std::size_t utf8_to_cp850(char *text, std::size_t size, bool final,
                          std::size_t *used) {
  auto *in = reinterpret_cast<unsigned char *>(text);
  // ASCII at the start stays where it is.
  std::size_t from = fast_utf8 ? ascii_length(in, size) : 0, to = from;
  while (from < size) {
    unsigned char b = in[from];
    if (fast_utf8 && b < 0x80) {
      std::size_t n = ascii_length(in + from, size - from);
      std::memmove(text + to, text + from, n);
      from += n;
      to += n;
      continue;
    }
    if (b < 0x80) {
      text[to++] = static_cast<char>(b);
      ++from;
      continue;
    }
    if (fast_utf8 && size - from >= 16 && latin1_pairs(in + from, text + to)) {
      from += 16;
      to += 8;
      while (size - from >= 16 && latin1_pairs(in + from, text + to)) {
        from += 16;
        to += 8;
      }
      continue;
    }
    // Two bytes, the form of every accented letter: taken at once.
    if (b >= 0xC2 && b <= 0xDF && from + 1 < size &&
        (in[from + 1] & 0xC0) == 0x80) {
      int mapped =
          cp850_from_unicode((b & 0x1Fu) << 6 | (in[from + 1] & 0x3Fu));
      text[to++] = mapped < 0 ? unmappable : static_cast<char>(mapped);
      from += 2;
      continue;
    }
    Lead lead = lead_of(b);
    if (lead.length == 0) {
      text[to++] = unmappable;
      ++from;
      continue;
    }
    char32_t c = b & (0x7F >> lead.length);
    int k = 1;
    for (; k < lead.length && from + k < size; ++k) {
      unsigned char next = in[from + k];
      unsigned char low = k == 1 ? lead.low : 0x80;
      unsigned char high = k == 1 ? lead.high : 0xBF;
      if (next < low || next > high) break;
      c = c << 6 | (next & 0x3F);
    }
    if (k < lead.length && from + k == size && !final) break;
    int mapped = k == lead.length ? cp850_from_unicode(c) : -1;
    text[to++] = mapped < 0 ? unmappable : static_cast<char>(mapped);
    from += k;
  }
  *used = from;
  return to;
}

char16_t cp850_to_utf16(unsigned char byte) {
  return byte < 0x80 ? byte : cp850_upper[byte - 0x80];
}

char utf16_to_cp850(char16_t unit) {
  int mapped = cp850_from_unicode(unit);
  return mapped < 0 ? unmappable : static_cast<char>(mapped);
}
