// Code page 850 to and from UTF-16, the form a Windows console reads and
// writes: each byte's unit is the character of its UTF-8 form, and back;
// a unit that the code page lacks is unmappable.
#include "cp850.h"

#include <gtest/gtest.h>

namespace {

// The character of one UTF-8 sequence of 1 to 3 bytes.
char32_t decode(const char *bytes, std::size_t size) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  if (size == 1) return b(0);
  if (size == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
}

TEST(CodePageUtf16, EveryByteIsTheCharacterOfItsUtf8Form) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    auto byte = static_cast<unsigned char>(b);
    char utf8[3];
    std::size_t n = cp850_to_utf8(byte, utf8);
    EXPECT_EQ(static_cast<char32_t>(cp850_to_utf16(byte)), decode(utf8, n));
    EXPECT_EQ(utf16_to_cp850(cp850_to_utf16(byte)), static_cast<char>(byte));
  }
}

TEST(CodePageUtf16, UnitsOutsideTheCodePageAreUnmappable) {
  // The euro sign, o with double acute, both halves of a surrogate pair,
  // a C1 control, the replacement character, a snowman.
  for (char16_t unit : {u'\u20AC', u'\u0151', char16_t{0xD83D},
                        char16_t{0xDE00}, u'\u0080', u'\uFFFD', u'\u2603'})
    EXPECT_EQ(utf16_to_cp850(unit), unmappable) << int{unit};
}

} // namespace
