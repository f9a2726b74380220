// Output: a buffer that goes out when a read has to wait, when it is full and
// at the end of the run, so that a piped run costs a handful of writes.
#include "console.h"
#include "cp850.h"
#include "port.h"

#include <cstring>

namespace {

constexpr std::size_t capacity = 1 << 16;
char out[capacity];
std::size_t used;
Port port;

void put(const char *bytes, std::size_t size) {
  if (size > capacity - used) {
    flush_output();
    if (size > capacity) {
      port.write(bytes, size);
      return;
    }
  }
  std::memcpy(out + used, bytes, size);
  used += size;
}

// A terminal shows UTF-8: every byte from 0x80 up becomes its character.
void put_utf8(const char *text, std::size_t size) {
  while (size > 0) {
    std::size_t plain = 0;
    while (plain < size && static_cast<unsigned char>(text[plain]) < 0x80)
      ++plain;
    put(text, plain);
    text += plain;
    size -= plain;
    if (size == 0) break;
    char character[3];
    put(character, cp850_to_utf8(static_cast<unsigned char>(*text), character));
    ++text;
    --size;
  }
}

} // namespace

void reset_output(const Port &p) {
  port = p;
  used = 0;
}

void flush_output() {
  if (used > 0) port.write(out, used);
  used = 0;
}

void clear_screen() {
  static const char home_and_erase[] = "\033[H\033[2J";
  if (port.controls) put(home_and_erase, sizeof home_and_erase - 1);
}

void write_text(const char *text, std::size_t size) {
  if (port.utf8_output)
    put_utf8(text, size);
  else
    put(text, size);
}

void write_text(const char *text) {
  write_text(text, std::strlen(text));
}

void write_integer(long value) {
  char digits[24];
  char *p = digits + sizeof digits;
  unsigned long magnitude = value < 0 ? 0UL - value : value;
  do *--p = static_cast<char>('0' + magnitude % 10);
  while ((magnitude /= 10) != 0);
  if (value < 0) *--p = '-';
  put(p, digits + sizeof digits - p);
}
