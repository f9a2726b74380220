// Single-byte character sets by the C library's iconv: POSIX only, a part of
// the POSIX port. Each character is converted alone, so that a character
// that the other side lacks is known as such and nothing else is lost.
#include "charset.h"
#include "cp850.h"

#include <iconv.h>

namespace {

// The one byte that `byte` becomes through `cd`, or -1 if it becomes
// anything else: nothing, an error, several bytes, or an inexact character.
int convert(iconv_t cd, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)}, out[8];
  char *from = in, *to = out;
  std::size_t in_left = 1, out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::size_t r = iconv(cd, &from, &in_left, &to, &out_left);
  if (r == 0) r = iconv(cd, nullptr, nullptr, &to, &out_left);
  if (r != 0 || in_left != 0 || to != out + 1) return -1;
  return static_cast<unsigned char>(out[0]);
}

} // namespace

bool single_byte_table(const char *codeset, SingleByte &table) {
  iconv_t out = iconv_open(codeset, "CP850");
  iconv_t in = iconv_open("CP850", codeset);
  bool known = out != reinterpret_cast<iconv_t>(-1) &&
               in != reinterpret_cast<iconv_t>(-1);
  if (known) {
    for (int k = 0; k < 128; ++k) {
      int b = convert(out, static_cast<unsigned char>(0x80 + k));
      table.from_cp850[k] = b < 0 ? '?' : static_cast<char>(b);
    }
    for (int k = 0; k < 256; ++k) {
      int b = convert(in, static_cast<unsigned char>(k));
      table.to_cp850[k] = b < 0 ? unmappable : static_cast<char>(b);
    }
  }
  if (out != reinterpret_cast<iconv_t>(-1)) iconv_close(out);
  if (in != reinterpret_cast<iconv_t>(-1)) iconv_close(in);
  return known;
}
