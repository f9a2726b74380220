// Code page 850 to and from UTF-8: the table checked byte by byte against
// the C library's iconv, and the translation of typed input and of output.
#include "console.h"
#include "cp850.h"
#include "dialogue.h"
#include "evaluation.h"
#include "memory_console.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>
#include <vector>

namespace {

// What iconv makes of `text` from one character set into another.
std::string convert(const char *to, const char *from, std::string text) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
  std::string out(text.size() * 4 + 4, '\0');
  char *in = text.data(), *o = out.data();
  std::size_t in_left = text.size(), out_left = out.size();
  std::size_t r = iconv(cd, &in, &in_left, &o, &out_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "<invalid>";
  out.resize(out.size() - out_left);
  return out;
}

// Skips the test where iconv cannot convert code page 850 to UTF-8.
#define ICONV_OR_SKIP_CP850()                                                  \
  do {                                                                         \
    iconv_t probe = iconv_open("UTF-8", "CP850");                              \
    if (probe == reinterpret_cast<iconv_t>(-1))                                \
      GTEST_SKIP() << "iconv has no CP850 module here (an emulated C library " \
                      "may lack the modules for its processor)";               \
    iconv_close(probe);                                                        \
  } while (0)

TEST(CodePage, EveryByteRoundTripsAsIconvHasIt) {
  ICONV_OR_SKIP_CP850();
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    std::string byte(1, static_cast<char>(b));
    std::string utf8 = convert("UTF-8", "CP850", byte);
    char ours[3];
    EXPECT_EQ(
        std::string(ours, cp850_to_utf8(static_cast<unsigned char>(b), ours)),
        utf8);
    std::string back = utf8;
    std::size_t used;
    back.resize(utf8_to_cp850(back.data(), back.size(), true, &used));
    EXPECT_EQ(used, utf8.size());
    EXPECT_EQ(back, byte);
  }
}

// The UTF-8 of a character of 2 or 3 bytes.
std::string utf8_of(char32_t c) {
  if (c < 0x800)
    return {static_cast<char>(0xC0 | c >> 6),
            static_cast<char>(0x80 | (c & 0x3F))};
  return {static_cast<char>(0xE0 | c >> 12),
          static_cast<char>(0x80 | (c >> 6 & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

TEST(CodePage, CharactersOfTwoBytesAndBoxDrawingAsIconvHasThem) {
  iconv_t probe = iconv_open("CP850", "UTF-8");
  if (probe == reinterpret_cast<iconv_t>(-1))
    GTEST_SKIP() << "iconv has no CP850 module here";
  iconv_close(probe);
  std::vector<char32_t> characters;
  for (char32_t c = 0x80; c < 0x800; ++c) characters.push_back(c);
  for (char32_t c = 0x2000; c < 0x2600; ++c) characters.push_back(c);
  for (char32_t c : characters) {
    SCOPED_TRACE("U+" + std::to_string(c));
    std::string utf8 = utf8_of(c), text = utf8;
    std::string iconv_byte = convert("CP850", "UTF-8", utf8);
    std::size_t used;
    text.resize(utf8_to_cp850(text.data(), text.size(), true, &used));
    EXPECT_EQ(used, utf8.size());
    EXPECT_EQ(text, iconv_byte == "<invalid>" ? std::string(1, unmappable)
                                              : iconv_byte);
  }
}

// Every byte in a fixed text: the UTF-8 form the compiler made of it.
constexpr const Text &every_byte =
    "\001\t\n\r 09AZaz~\177"
    "\200\201\202\203\204\205\206\207\210\211\212\213\214\215\216\217"
    "\220\221\222\223\224\225\226\227\230\231\232\233\234\235\236\237"
    "\240\241\242\243\244\245\246\247\250\251\252\253\254\255\256\257"
    "\260\261\262\263\264\265\266\267\270\271\272\273\274\275\276\277"
    "\300\301\302\303\304\305\306\307\310\311\312\313\314\315\316\317"
    "\320\321\322\323\324\325\326\327\330\331\332\333\334\335\336\337"
    "\340\341\342\343\344\345\346\347\350\351\352\353\354\355\356\357"
    "\360\361\362\363\364\365\366\367\370\371\372\373\374\375\376\377"_text;

TEST(CodePage, FixedTextsUtf8FormIsIconvs) {
  ICONV_OR_SKIP_CP850();
  EXPECT_EQ(every_byte.cp850.size(), 13u + 128u);
  EXPECT_EQ(every_byte.utf8,
            convert("UTF-8", "CP850", std::string(every_byte.cp850)));
  EXPECT_EQ(""_text.cp850, "");
  EXPECT_EQ(""_text.utf8, "");
}

// A whole run that writes every fixed text of the program: the greeting,
// every prompt, a refusal, the full roster and 24 reports (all tied), with an
// accented name, in UTF-8 and in code page 850 through iconv.
TEST(CodePage, ProgramsUtf8OutputIsItsCodePage850OutputThroughIconv) {
  ICONV_OR_SKIP_CP850();
  std::string input = "Jo\306o -1 x 20 170 70 3 3 3 1 0\n";
  for (int k = 2; k <= 24; ++k)
    (input += 'P') += std::to_string(k) + " 20 170 70 3 3 3 1 0\n";
  open_memory(input);
  ASSERT_EQ(run(), 0);
  const std::string cp850 = memory_output();
  ASSERT_NE(cp850.find(dialogue::full), std::string::npos);
  ASSERT_NE(cp850.find("Jo\306o com"), std::string::npos);
  ASSERT_NE(cp850.find("do P24 com"), std::string::npos);
  open_memory(input, 1 << 20, {.utf8_output = true});
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(memory_output(), convert("UTF-8", "CP850", cp850));
}

TEST(CodePage, OutputToATerminalIsUtf8) {
  open_memory("", 1, {.utf8_output = true});
  write_text("Vamos fazer a avalia\207\306o: 1\247 J\240 m\202dia \243ltimo");
  EXPECT_EQ(memory_output(), "Vamos fazer a avaliação: 1º Já média último");
}

TEST(CodePage, ClearScreenOnlyWhereTheTerminalTakesControls) {
  open_memory("", 1, {.utf8_output = true, .controls = true});
  clear_screen();
  EXPECT_EQ(memory_output(), dialogue::clear);
  open_memory("", 1, {.utf8_output = true, .controls = false});
  clear_screen();
  EXPECT_EQ(memory_output(), "");
}

struct TypedCase {
  std::string typed;
  Read outcome;
  std::string nome; // in code page 850
};

const TypedCase typed_cases[] = {
    {"João", Read::ok, "Jo\306o"},
    {"Çé£ÿ░█■", Read::ok, "\200\202\234\230\260\333\376"},
    {"€uro", Read::refused, ""}, // no such character in the code page
    {"a\xff"
     "b",
     Read::refused, ""},                 // not UTF-8
    {"a\xc3", Read::refused, ""},        // cut short by the blank after it
    {"\xc3(", Read::refused, ""},        // lead byte without its continuation
    {"\xc0\xa9", Read::refused, ""},     // overlong form of ©
    {"\xe0\x81\x81", Read::refused, ""}, // overlong forms of A
    {"\xf0\x80\x81\x81", Read::refused, ""},
    {"\xed\xa0\x80", Read::refused, ""}, // a surrogate
    {"\xc2\x80", Read::refused, ""},     // a C1 control, not in the code page
};

TEST(CodePage, TypedInputIsReadAsCodePage850) {
  for (std::size_t chunk : {1, 2, 1 << 20})
    for (const TypedCase &c : typed_cases) {
      SCOPED_TRACE(c.typed + ", chunk " + std::to_string(chunk));
      open_memory(c.typed + " 7", chunk, {.utf8_input = true});
      char nome[40];
      ASSERT_EQ(read_word(nome, sizeof nome), c.outcome);
      if (c.outcome == Read::ok) {
        EXPECT_EQ(std::string(nome), c.nome);
      }
      float seven;
      ASSERT_EQ(read_real(seven), Read::ok) << "the next word is intact";
      EXPECT_EQ(seven, 7.0f);
    }
}

TEST(CodePage, SequenceCutByTheEndOfInputIsRefused) {
  for (std::size_t chunk : {1, 2, 1 << 20})
    for (const char *typed : {"a\xc3", "\xc3", "\xe2\x82", "a\xf0\x9f\x98"}) {
      SCOPED_TRACE(std::string(typed) + ", chunk " + std::to_string(chunk));
      open_memory(typed, chunk, {.utf8_input = true});
      char nome[40];
      EXPECT_EQ(read_word(nome, sizeof nome), Read::refused);
      EXPECT_EQ(read_word(nome, sizeof nome), Read::end);
    }
  // After a number, the cut character is the next word.
  open_memory("7\xc3", 1, {.utf8_input = true});
  float seven;
  ASSERT_EQ(read_real(seven), Read::ok);
  EXPECT_EQ(seven, 7.0f);
  char nome[40];
  EXPECT_EQ(read_word(nome, sizeof nome), Read::refused);
}

TEST(CodePage, NameLimitCountsCharactersNotBytes) {
  std::string accents;
  for (int k = 0; k < 39; ++k) accents += "é";
  open_memory(accents + " " + accents + "é", 1 << 20, {.utf8_input = true});
  char nome[40];
  ASSERT_EQ(read_word(nome, sizeof nome), Read::ok);
  EXPECT_EQ(std::string(nome), std::string(39, '\202'));
  EXPECT_EQ(read_word(nome, sizeof nome), Read::refused);
}

// The code page 850 of UTF-8 text, each character translated alone.
std::string one_by_one(const std::vector<std::string> &characters) {
  std::string out;
  for (std::string c : characters) {
    std::size_t used;
    c.resize(utf8_to_cp850(c.data(), c.size(), true, &used));
    out += c;
  }
  return out;
}

// Runs of ASCII and of accented letters, which are taken a block at a time,
// broken by every other kind of character at every place in a block of 16
// bytes, translated whole and as typed input read in pieces of every size.
TEST(CodePage, RunsOfAccentedLettersAndAsciiAtEveryPlace) {
  const std::vector<std::string> accents = {"ã", "é", "ç", "Ç", "º", "õ",
                                            "á", "À", "§", "Ã", "ÿ", "«"};
  const std::vector<std::string> breaks = {
      "x",    "€",        "\xc2\x80" /* a C1 control */, "\xc3" /* cut short */,
      "\xff", "\xc3\x28", "\xc1\xbf" /* overlong */,     "\xc4\x80",
      "░"};
  for (std::size_t ascii = 0; ascii <= 17; ++ascii)
    for (std::size_t run : {7, 8, 9, 16, 17, 40})
      for (const std::string &other : breaks) {
        std::vector<std::string> characters(ascii, "a");
        for (std::size_t k = 0; k < run; ++k)
          characters.push_back(accents[(k + ascii) % accents.size()]);
        characters.push_back(other);
        for (std::size_t k = 0; k < 9; ++k) characters.push_back("b");
        for (std::size_t k = 0; k < 20; ++k)
          characters.push_back(k % 5 == 4 ? "b" : accents[k % accents.size()]);
        std::string utf8;
        for (const std::string &c : characters) utf8 += c;
        const std::string expected = one_by_one(characters);
        SCOPED_TRACE(std::to_string(ascii) + " ASCII, " + std::to_string(run) +
                     " accented, then \"" + other + "\"");
        std::string text = utf8;
        std::size_t used;
        text.resize(utf8_to_cp850(text.data(), text.size(), true, &used));
        EXPECT_EQ(used, utf8.size());
        ASSERT_EQ(text, expected);
        const bool mappable = expected.find(unmappable) == std::string::npos;
        for (std::size_t chunk : {1, 2, 3, 5, 15, 16, 17, 1 << 20}) {
          open_memory(utf8 + " 7", chunk, {.utf8_input = true});
          char nome[256];
          ASSERT_EQ(read_word(nome, sizeof nome),
                    mappable ? Read::ok : Read::refused)
              << "chunk " << chunk;
          if (mappable) {
            EXPECT_EQ(std::string(nome), expected) << "chunk " << chunk;
          }
          float seven;
          ASSERT_EQ(read_real(seven), Read::ok) << "chunk " << chunk;
        }
      }
}

TEST(CodePage, UnmappableCharacterIsNoNumber) {
  open_memory("€5 12€", 1, {.utf8_input = true});
  float value = 0;
  EXPECT_EQ(read_real(value), Read::refused);
  skip_word();
  ASSERT_EQ(read_real(value), Read::ok);
  EXPECT_EQ(value, 12.0f);
  EXPECT_EQ(read_real(value), Read::refused);
}

} // namespace
