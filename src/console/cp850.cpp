#include "cp850.h"

#include <array>

namespace {

// The Unicode character of each code page 850 byte from 0x80 to 0xFF.
constexpr char16_t cp850_upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // 0xC8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // 0xE8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // 0xF8
};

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

std::size_t cp850_to_utf8(unsigned char byte, char *out) {
  if (byte < 0x80) {
    out[0] = static_cast<char>(byte);
    return 1;
  }
  unsigned c = cp850_upper[byte - 0x80];
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | c >> 12);
  out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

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
