// The program's fixed texts: code page 850 bytes, each with its UTF-8 form
// made by the compiler, so that output in UTF-8 takes a fixed text as it is,
// with nothing translated while the program runs.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

// The Unicode character of each code page 850 byte from 0x80 to 0xFF.
inline constexpr char16_t cp850_upper[128] = {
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

// Writes the UTF-8 form of a code page 850 byte to `out` (at most 3 bytes)
// and returns its length.
constexpr std::size_t cp850_to_utf8(unsigned char byte, char *out) {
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

// Whether the compiler makes the fixed texts' UTF-8 forms, and the console
// takes UTF-8 input a block at a time: UTF-8 at the cost of code page 850.
// The DOS port has no room for them (HOCKEY_FAST_UTF8=0): its one segment
// of 64 KiB holds code, data and stack, and its UTF-8, redirected files
// alone, is translated a character at a time.
#ifndef HOCKEY_FAST_UTF8
#define HOCKEY_FAST_UTF8 1
#endif
inline constexpr bool fast_utf8 = HOCKEY_FAST_UTF8;

// What the layout at a terminal learns of a fixed text from the compiler:
// whether it holds a line end, which only a few do, so that one that holds
// none is not looked through for it. Where fixed texts have no UTF-8 form,
// the DOS port's, nothing is kept: its layout goes a byte at a time anyway.
struct LineEnds {
  bool any;
};
struct NoFacts {
  static constexpr bool any = true;
  constexpr explicit NoFacts(bool) {}
};
using TextFacts = std::conditional_t<fast_utf8, LineEnds, NoFacts>;

// A fixed text, `"..."_text`: the same text in code page 850 and in UTF-8,
// or with fast_utf8 false an empty UTF-8 form, which no output takes.
struct Text {
  std::string_view cp850;
  std::string_view utf8;
  [[no_unique_address]] TextFacts facts{true};
};

// Whether a text may hold a line end: any but a fixed one known to hold none.
constexpr bool may_end_lines(const Text &text) {
  return text.facts.any;
}

// Zero bytes after a fixed text's code page 850 form: the layout at a
// terminal copies a short text in one piece of this many bytes, which may
// read past its end. None where there is no such layout (fast_utf8 false).
inline constexpr std::size_t text_reach = fast_utf8 ? 32 : 0;

namespace text_forms {

// A string literal as a template argument, text_reach zero bytes after it.
template <std::size_t N> struct Literal {
  char bytes[N + text_reach];
  consteval Literal(const char (&text)[N]) {
    for (std::size_t k = 0; k < N; ++k) bytes[k] = text[k];
    for (std::size_t k = N; k < N + text_reach; ++k) bytes[k] = 0;
  }
  constexpr std::size_t size() const { return N - 1; }
};

template <Literal text> consteval std::size_t utf8_size() {
  std::size_t size = 0;
  char character[3] = {};
  for (std::size_t k = 0; k < text.size(); ++k)
    size += cp850_to_utf8(static_cast<unsigned char>(text.bytes[k]), character);
  return size;
}

template <Literal text>
inline constexpr auto utf8 = [] {
  std::array<char, utf8_size<text>()> form{};
  std::size_t used = 0;
  for (std::size_t k = 0; k < text.size(); ++k)
    used += cp850_to_utf8(static_cast<unsigned char>(text.bytes[k]),
                          form.data() + used);
  return form;
}();

template <Literal text> constexpr std::string_view utf8_form() {
  if constexpr (fast_utf8)
    return {utf8<text>.data(), utf8<text>.size()};
  else
    return {};
}

template <Literal text> consteval bool holds_line_end() {
  for (std::size_t k = 0; k < text.size(); ++k)
    if (text.bytes[k] == '\n') return true;
  return false;
}

template <Literal text>
inline constexpr Text both_forms{{text.bytes, text.size()},
                                 utf8_form<text>(),
                                 TextFacts{holds_line_end<text>()}};

} // namespace text_forms

// A code page 850 string literal as a fixed text, in static storage: its
// UTF-8 form is made once, by the compiler.
template <text_forms::Literal text> constexpr const Text &operator""_text() {
  return text_forms::both_forms<text>;
}
