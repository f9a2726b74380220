#include "cp850.h"

#include <array>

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

std::size_t utf8_to_cp850(char *text, std::size_t size, bool final,
                          std::size_t *used) {
  auto *in = reinterpret_cast<unsigned char *>(text);
  std::size_t from = 0, to = 0;
  while (from < size) {
    unsigned char b = in[from];
    if (b < 0x80) {
      text[to++] = static_cast<char>(b);
      ++from;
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
