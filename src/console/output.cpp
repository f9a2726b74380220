// The output buffer and the character sets of the output.
#include "output.h"

#include "cp850.h"
#include "open_port.h"

#include <cstdint>
#include <cstring>

OutputBuffer output_buffer;

void put_past_full(const char *bytes, std::size_t size) {
  send_output();
  if (size > buffer_size) {
    open_port.write(bytes, size);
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

// UTF-8 straight into the buffer, where it has room for the most that the
// text can become, 3 bytes a byte: ASCII 8 or 4 bytes at a time, and every byte
// from 0x80 up as its character. False, with nothing put, where there is
// not the room.
bool put_utf8_in_place(const char *text, std::size_t size) {
  constexpr std::uint64_t high_bits = 0x8080808080808080;
  if (size > (buffer_size - output_buffer.used) / 3) return false;
  char *to = output_buffer.bytes + output_buffer.used;
  std::size_t k = 0;
  while (k < size) {
    std::uint64_t eight;
    std::uint32_t four;
    if (size - k >= 8 &&
        (std::memcpy(&eight, text + k, 8), !(eight & high_bits))) {
      std::memcpy(to, &eight, 8);
      to += 8;
      k += 8;
    } else if (size - k >= 4 &&
               (std::memcpy(&four, text + k, 4), !(four & 0x80808080u))) {
      std::memcpy(to, &four, 4);
      to += 4;
      k += 4;
    } else {
      to += cp850_to_utf8(static_cast<unsigned char>(text[k++]), to);
    }
  }
  output_buffer.used = static_cast<std::size_t>(to - output_buffer.bytes);
  return true;
}

// UTF-8: every byte from 0x80 up becomes its character.
void put_utf8(const char *text, std::size_t size) {
  if (put_utf8_in_place(text, size)) return;
  while (size > 0) {
    std::size_t ascii =
        ascii_length(reinterpret_cast<const unsigned char *>(text), size);
    put_bytes(text, ascii);
    text += ascii;
    size -= ascii;
    if (size == 0) break;
    char character[3];
    put_bytes(character,
              cp850_to_utf8(static_cast<unsigned char>(*text), character));
    ++text;
    --size;
  }
}

// A single-byte set: every byte from 0x80 up through the port's table.
void put_single_byte(const char *text, std::size_t size) {
  char piece[256];
  while (size > 0) {
    std::size_t n = size < sizeof piece ? size : sizeof piece;
    for (std::size_t k = 0; k < n; ++k) {
      auto b = static_cast<unsigned char>(text[k]);
      piece[k] = b < 0x80 ? text[k] : open_port.table->from_cp850[b - 0x80];
    }
    put_bytes(piece, n);
    text += n;
    size -= n;
  }
}

} // namespace

void put_text(const char *text, std::size_t size) {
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
    open_port.write(output_buffer.bytes, output_buffer.used);
  output_buffer.used = 0;
}

void reset_output() {
  output_buffer.used = 0;
}
