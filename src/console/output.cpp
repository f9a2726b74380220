// The output buffer and the character sets of the output.
#include "output.h"

#include "cp850.h"
#include "open_port.h"

#include <bit>
#include <cstdint>
#include <cstring>

OutputBuffer output_buffer;

namespace {

// How many of the 8 bytes of `w`, taken from memory, come before the first
// with its high bit set, whatever the processor's byte order.
std::size_t ascii_bytes(std::uint64_t w) {
  std::uint64_t high = w & 0x8080808080808080;
  if (high == 0) return 8;
  int skipped = std::endian::native == std::endian::little
                    ? std::countr_zero(high)
                    : std::countl_zero(high);
  return static_cast<std::size_t>(skipped) / 8;
}

// Copies the ASCII that `text` starts with to `to`, 32 and then 8 bytes at
// a time, and returns its length. Up to 8 bytes after it are copied too,
// within `size`, as the next piece of text writes over them.
std::size_t copy_ascii(const char *text, std::size_t size, char *to) {
  std::size_t k = 0;
  for (; size - k >= 32; k += 32) {
    std::uint64_t w[4];
    std::memcpy(w, text + k, sizeof w);
    if (((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080) != 0) break;
    std::memcpy(to + k, w, sizeof w);
  }
  for (; size - k >= 8; k += 8) {
    std::uint64_t w;
    std::memcpy(&w, text + k, sizeof w);
    std::memcpy(to + k, &w, sizeof w);
    if (std::size_t ascii = ascii_bytes(w); ascii < 8) return k + ascii;
  }
  return k;
}

// Code page 850 text in UTF-8 at `out`, which has room for 3 bytes a byte:
// ASCII, most of the text, copied in runs where there is the room for it
// (fast_utf8), every other byte as its character. Returns the length made.
std::size_t translate_utf8(const char *text, std::size_t size, char *out) {
  char *to = out;
  std::size_t k = 0;
  while (k < size) {
    if (fast_utf8) {
      std::size_t ascii = copy_ascii(text + k, size - k, to);
      to += ascii;
      k += ascii;
      if (k == size) break;
    }
    auto b = static_cast<unsigned char>(text[k++]);
    if (b < 0x80)
      *to++ = static_cast<char>(b);
    else
      to += cp850_to_utf8(b, to);
  }
  return static_cast<std::size_t>(to - out);
}

// A single-byte set at `out`, which has room for `size` bytes: ASCII copied
// in runs where there is the room for it (fast_utf8), every byte from 0x80
// up through the port's table.
void translate_single_byte(const char *text, std::size_t size, char *out) {
  const char *from_cp850 = open_port.table->from_cp850;
  for (std::size_t k = 0; k < size; ++k) {
    if (fast_utf8) {
      k += copy_ascii(text + k, size - k, out + k);
      if (k == size) break;
    }
    auto b = static_cast<unsigned char>(text[k]);
    out[k] = b < 0x80 ? text[k] : from_cp850[b - 0x80];
  }
}

// What the buffer holds in code page 850 is translated into this on its way
// out, 4 KiB at a time, each piece's UTF-8 at most 3 bytes a byte: a small
// buffer, so that the program stays as small in memory. The DOS port, which
// lacks the room, translates as text is put (fast_utf8).
constexpr std::size_t translated_piece = fast_utf8 ? 4096 : 1;
char translated[3 * translated_piece];

// Writes bytes out through the port, in the output's character set.
void write_out(const char *bytes, std::size_t size) {
  if (!fast_utf8 || !output_buffer.holds_cp850 ||
      open_port.output == Charset::cp850) {
    open_port.write(bytes, size);
    return;
  }
  while (size > 0) {
    std::size_t n = size < translated_piece ? size : translated_piece;
    std::size_t made = n;
    if (open_port.output == Charset::utf8)
      made = translate_utf8(bytes, n, translated);
    else
      translate_single_byte(bytes, n, translated);
    open_port.write(translated, made);
    bytes += n;
    size -= n;
  }
}

} // namespace

void put_past_full(const char *bytes, std::size_t size) {
  send_output();
  if (size > buffer_size) {
    write_out(bytes, size);
    return;
  }
  std::memcpy(output_buffer.bytes, bytes, size);
  output_buffer.used = size;
}

void put_repeated(const char *bytes, std::size_t size, std::size_t times) {
  // At most 1 KiB a copy: a few vector moves each, where a larger copy may
  // be made a byte at a time (rep movsb).
  constexpr std::size_t most = 1024;
  while (times > 0) {
    put_bytes(bytes, size);
    --times;
    if (size == 0 || size > most) continue;
    // The copies made so far end the buffer: copy as many as fit at once.
    const char *first = output_buffer.bytes + output_buffer.used - size;
    for (std::size_t made = 1; times > 0;) {
      std::size_t n = made < times ? made : times;
      if (n > most / size) n = most / size;
      if (n > (buffer_size - output_buffer.used) / size)
        n = (buffer_size - output_buffer.used) / size;
      if (n == 0) break;
      std::memcpy(output_buffer.bytes + output_buffer.used, first, n * size);
      output_buffer.used += n * size;
      times -= n;
      made += n;
    }
  }
}

namespace {

// UTF-8: every byte from 0x80 up becomes its character, straight into the
// buffer, as much of the text at a time as the buffer has room for at 3
// bytes a byte; the buffer goes out first where it has room for none.
void put_utf8(const char *text, std::size_t size) {
  while (size > 0) {
    std::size_t room = (buffer_size - output_buffer.used) / 3;
    if (room == 0) {
      send_output();
      continue;
    }
    std::size_t n = size < room ? size : room;
    output_buffer.used +=
        translate_utf8(text, n, output_buffer.bytes + output_buffer.used);
    text += n;
    size -= n;
  }
}

// A single-byte set: every byte from 0x80 up through the port's table.
void put_single_byte(const char *text, std::size_t size) {
  char piece[256];
  while (size > 0) {
    std::size_t n = size < sizeof piece ? size : sizeof piece;
    translate_single_byte(text, n, piece);
    put_bytes(piece, n);
    text += n;
    size -= n;
  }
}

} // namespace

void put_translated(const char *text, std::size_t size) {
  switch (open_port.output) {
  case Charset::cp850:
    put_bytes(text, size);
    break;
  case Charset::utf8:
    put_utf8(text, size);
    break;
  case Charset::single_byte:
    put_single_byte(text, size);
    break;
  }
}

void send_output() {
  if (output_buffer.used > 0)
    write_out(output_buffer.bytes, output_buffer.used);
  output_buffer.used = 0;
}

void send_output_before(std::size_t kept) {
  if (kept > 0) write_out(output_buffer.bytes, kept);
  std::memmove(output_buffer.bytes, output_buffer.bytes + kept,
               output_buffer.used - kept);
  output_buffer.used -= kept;
}

void reset_output() {
  output_buffer.used = 0;
}
