// Single-byte character sets: the tables built from the C library's iconv,
// checked against iconv by another route, and the console reading and
// writing through them.
#include "charset.h"
#include "console.h"
#include "cp850.h"
#include "locales.h"
#include "memory_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iconv.h>
#include <string>
#include <utility>

namespace {

// What iconv makes of one byte from one set into another; -1 if it cannot.
int convert(const char *to, const char *from, std::string text) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
  char out[8], *in = text.data(), *o = out;
  std::size_t in_left = text.size(), out_left = sizeof out;
  std::size_t r = iconv(cd, &in, &in_left, &o, &out_left);
  iconv_close(cd);
  // A count above 0 from iconv means that it replaced a character by a near one, so only 0 will
  // do. A character that takes several bytes in the target set leaves `o` beyond out + 1 and has
  // no answer either.
  if (r != 0 || o != out + 1) return -1;
  return static_cast<unsigned char>(out[0]);
}

// Works out each table a second time, with UTF-8 between the two sets and the program's own code
// page 850 translation on one side of it, and compares the two entry by entry.
TEST(Charset, TablesAgreeWithIconvThroughUtf8) {
  ICONV_OR_SKIP("ISO-8859-1");
  for (const char *set :
       {"ISO-8859-1", "ISO-8859-15", "KOI8-R", "CP1252", "GB18030", "BIG5"}) {
    SCOPED_TRACE(set);
    SingleByte table;
    ASSERT_TRUE(single_byte_table(set, table));
    for (int k = 0; k < 128; ++k) {
      char utf8[3];
      // The buffer has no zero byte at its end, so the string takes its length from what
      // cp850_to_utf8 returns: 2 for é, 3 for ░.
      std::string character(utf8, cp850_to_utf8(0x80 + k, utf8));
      int b = convert(set, "UTF-8", character);
      EXPECT_EQ(table.from_cp850[k], b < 0 ? '?' : static_cast<char>(b))
          << "code page 850 byte " << 0x80 + k;
    }
    for (int b = 0; b < 256; ++b) {
      std::string utf8(8, '\0');
      iconv_t cd = iconv_open("UTF-8", set);
      char byte = static_cast<char>(b), *in = &byte, *o = utf8.data();
      std::size_t in_left = 1, out_left = utf8.size();
      // A byte that only begins a longer character makes iconv fail for want of the rest, so it
      // counts as unknown here.
      bool known = iconv(cd, &in, &in_left, &o, &out_left) == 0;
      iconv_close(cd);
      // Cuts the string to what iconv wrote: é leaves 6 of the 8 bytes free, so 2 stay.
      utf8.resize(utf8.size() - out_left);
      std::size_t used;
      std::size_t n =
          known ? utf8_to_cp850(utf8.data(), utf8.size(), true, &used) : 0;
      // The translation was made in place, so utf8[0] now holds the code page 850 byte, or already
      // `unmappable` for a character the code page lacks. An unknown byte has n = 0 and comes to
      // the same mark.
      char expected = n == 1 ? utf8[0] : unmappable;
      EXPECT_EQ(table.to_cp850[b], expected) << set << " byte " << b;
    }
  }
}

// The sets the core knows by itself have the tables that iconv gives, for
// every byte both ways.
TEST(Charset, BuiltInTablesAreIconvs) {
  for (const char *set : {"ISO-8859-1", "ISO-8859-15", "CP1252"}) {
    SCOPED_TRACE(set);
    // Passes over the one set that iconv lacks, so that the others are still compared.
    if (!iconv_knows(set)) {
      std::printf("iconv has no %s here: not compared\n", set);
      continue;
    }
    SingleByte ours, platforms;
    ASSERT_TRUE(built_in_table(set, ours));
    ASSERT_TRUE(single_byte_table(set, platforms));
    for (int k = 0; k < 128; ++k)
      EXPECT_EQ(ours.from_cp850[k], platforms.from_cp850[k])
          << "code page 850 byte " << 0x80 + k;
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(ours.to_cp850[b], platforms.to_cp850[b]) << "byte " << b;
  }
}

TEST(Charset, BuiltInTablesByAnySpellingOfTheirNames) {
  SingleByte latin1, latin9, windows;
  ASSERT_TRUE(built_in_table("ISO-8859-1", latin1));
  ASSERT_TRUE(built_in_table("ISO-8859-15", latin9));
  ASSERT_TRUE(built_in_table("CP1252", windows));
  // These entries tell the three sets apart, so a name that led to the wrong table would show
  // below. Byte 0xA4 is ¤ in Latin-1 but € in Latin-9, and only CP1252 has a place for ƒ.
  EXPECT_EQ(latin1.to_cp850[0xA4], '\xcf');           // ¤
  EXPECT_EQ(latin9.to_cp850[0xA4], unmappable);       // €
  EXPECT_EQ(windows.from_cp850[0x9F - 0x80], '\x83'); // ƒ
  const std::pair<const char *, const SingleByte *> names[] = {
      {"iso88591", &latin1},      {"ISO8859-1", &latin1},
      {"iso_8859-1", &latin1},    {"LATIN1", &latin1},
      {"ISO8859-15", &latin9},    {"latin-9", &latin9},
      {"WINDOWS-1252", &windows}, {"cp1252", &windows}};
  for (auto [name, table] : names) {
    SCOPED_TRACE(name);
    SingleByte got;
    ASSERT_TRUE(built_in_table(name, got));
    // The lengths are given because byte 0 translates to a zero byte, which would otherwise end
    // the string at its first entry.
    EXPECT_EQ(std::string(got.to_cp850, 256),
              std::string(table->to_cp850, 256));
    EXPECT_EQ(std::string(got.from_cp850, 128),
              std::string(table->from_cp850, 128));
  }
  SingleByte untouched;
  // A mark that must outlast every failed look-up: a name that is not known leaves the caller's
  // table as it was. Among the names are known ones cut short or with a digit too many, which a
  // comparison of beginnings alone would let in.
  untouched.from_cp850[0] = 'x';
  for (const char *other : {"ISO-8859-2", "ISO-8859-150", "ISO-8859", "KOI8-R",
                            "UTF-8", "", "CP125", "LATIN"})
    EXPECT_FALSE(built_in_table(other, untouched)) << other;
  EXPECT_EQ(untouched.from_cp850[0], 'x');
}

TEST(Charset, WhatTheOtherSideLacks) {
  ICONV_OR_SKIP("ISO-8859-15");
  SingleByte latin9;
  ASSERT_TRUE(single_byte_table("ISO-8859-15", latin9));
  EXPECT_EQ(latin9.from_cp850[0x82 - 0x80], '\xe9'); // é
  // The two directions treat a missing character differently: output puts '?' in its place, while
  // input marks it `unmappable`, so that the reader can refuse the word.
  EXPECT_EQ(latin9.from_cp850[0xCF - 0x80], '?');    // ¤, not in Latin-9
  EXPECT_EQ(latin9.from_cp850[0xB0 - 0x80], '?');    // ░
  EXPECT_EQ(latin9.to_cp850[0xA4], unmappable);      // €
  EXPECT_EQ(latin9.to_cp850[0xE9], '\x82');          // é
  EXPECT_EQ(latin9.to_cp850[static_cast<int>('5')], '5');
}

TEST(Charset, CharactersOfSeveralBytesHaveNoWay) {
  ICONV_OR_SKIP("GB18030");
  // In a set of several bytes a character, only the one-byte ones pass:
  // GB18030 has every character of code page 850, none in one byte.
  SingleByte table;
  ASSERT_TRUE(single_byte_table("GB18030", table));
  for (int k = 0; k < 128; ++k) EXPECT_EQ(table.from_cp850[k], '?') << k;
  // The bytes 0x81 to 0xFE begin longer characters in GB18030 and stand for nothing alone.
  for (int b = 0x81; b < 0xFF; ++b)
    EXPECT_EQ(table.to_cp850[b], unmappable) << b;
  EXPECT_EQ(table.to_cp850[static_cast<int>('a')], 'a');
}

TEST(Charset, UnknownSetIsNoTable) {
  SingleByte table;
  table.from_cp850[0] = 'x';
  EXPECT_FALSE(single_byte_table("NO-SUCH-SET", table));
  EXPECT_EQ(table.from_cp850[0], 'x') << "untouched";
}

TEST(Charset, CodePage850IsItsOwnTable) {
  ICONV_OR_SKIP("IBM850");
  SingleByte table;
  ASSERT_TRUE(single_byte_table("IBM850", table));
  // Entry k stands for byte 0x80 + k, as from_cp850 covers the upper half only; to_cp850 has an
  // entry for each of the 256 bytes.
  for (int k = 0; k < 128; ++k)
    EXPECT_EQ(table.from_cp850[k], static_cast<char>(0x80 + k));
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(table.to_cp850[b], static_cast<char>(b));
}

TEST(Charset, OutputThroughTheTable) {
  ICONV_OR_SKIP("ISO-8859-15");
  SingleByte latin9;
  ASSERT_TRUE(single_byte_table("ISO-8859-15", latin9));
  open_memory("", 1, {.table = &latin9});
  // Either side of 0x80, where the table starts, and its last byte.
  write_text("avalia\207\306o 1\247 \317\260 \177\200\377");
  // Five characters in a width of 6, so one space comes before -1.50.
  write_real(-1.5f, 6, 2);
  EXPECT_EQ(memory_output(), "avalia\xe7\xe3o 1\xba ?? \x7f\xc7\xa0"
                             " -1.50");
}

TEST(Charset, InputThroughTheTable) {
  ICONV_OR_SKIP("ISO-8859-15");
  SingleByte latin9;
  ASSERT_TRUE(single_byte_table("ISO-8859-15", latin9));
  // The input comes one byte at a time, then all at once: where it is cut must not change what is
  // read.
  for (std::size_t chunk : {1, 1 << 20}) {
    // The literal is split after \xa4 because the 5 would otherwise be taken as another digit of
    // the escape.
    open_memory("Z\xe9 \xa4uro \xa4"
                "5 12\xa4",
                chunk, {.table = &latin9});
    char nome[40];
    ASSERT_EQ(read_word(nome, sizeof nome), Read::ok);
    EXPECT_EQ(std::string(nome), "Z\202");
    EXPECT_EQ(read_word(nome, sizeof nome), Read::refused) << "the euro sign";
    float value = 0;
    EXPECT_EQ(read_real(value), Read::refused) << "no number";
    // A refused number leaves its word unread, unlike a refused name, so the word has to be
    // skipped before 12 can be read.
    skip_word();
    ASSERT_EQ(read_real(value), Read::ok);
    EXPECT_EQ(value, 12.0f);
    // The number 12 ended at the euro sign right after it, which is left to begin the next word
    // and is refused there.
    EXPECT_EQ(read_real(value), Read::refused);
  }
}

} // namespace
