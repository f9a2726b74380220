// The output buffer, for the layout: what the console writes waits here
// until a read must wait for input, the buffer is full or the run ends, so
// that a piped run costs a handful of writes. On its way in, code page 850
// becomes the output's character set.
#pragma once

#include "port.h"

#include <cstring>

// The buffer, and how much of it is in use. Only put_bytes and the
// functions below touch it.
struct OutputBuffer {
  // Beyond the buffer's size, room for the one copy of a short text that
  // put_reaching makes.
  char bytes[buffer_size + 32];
  std::size_t used;
  // A text whose end stays below this is put straight in (take_straight):
  // buffer_size + 1 for redirected output in code page 850 or UTF-8, which
  // takes texts as they are, and 0 for any other, where every text is
  // translated or laid out. Set by the layout.
  std::size_t straight_limit;
  // The buffer holds code page 850, translated to the output's set as it
  // goes out: where the layout puts text a piece at a time, one pass over
  // all that goes out costs less than one for each piece. Set by the layout.
  bool holds_cp850;
};
extern OutputBuffer output_buffer;

// Room for a text of `size` bytes put straight in, taken from the buffer;
// null where the text may not go straight in or does not fit. In line, with
// the copy into that room the caller's last step, a tail call: the usual
// text of a redirected run costs a few instructions and the copy.
inline char *take_straight(std::size_t size) {
  std::size_t used = output_buffer.used;
  if (used + size >= output_buffer.straight_limit) return nullptr;
  output_buffer.used = used + size;
  return output_buffer.bytes + used;
}

// Puts bytes that do not fit in what is left of the buffer: it goes out
// first, and what is larger than all of it goes out directly. Out of line,
// so that put_bytes' usual path saves no registers.
[[gnu::noinline]] void put_past_full(const char *bytes, std::size_t size);

// Puts bytes into the buffer as they are. In line: the usual text of a
// redirected run is one copy into the buffer, which comes last, so that it
// is a tail call.
inline void put_bytes(const char *bytes, std::size_t size) {
  if (size > buffer_size - output_buffer.used)
    return put_past_full(bytes, size);
  char *to = output_buffer.bytes + output_buffer.used;
  output_buffer.used += size;
  std::memcpy(to, bytes, size);
}

// Puts `times` copies of `bytes`: after the first, the copies already in the
// buffer are copied, twice as many each time, so that a long run of them
// costs a few copies of the buffer.
void put_repeated(const char *bytes, std::size_t size, std::size_t times);

// Puts code page 850 text into the buffer in the output's character set.
void put_translated(const char *text, std::size_t size);

// Puts code page 850 text into the buffer: as it is where the buffer holds
// code page 850, else in the output's character set.
inline void put_text(const char *text, std::size_t size) {
  if (output_buffer.holds_cp850) return put_bytes(text, size);
  put_translated(text, size);
}

// Writes the buffer out through the port, and empties it.
void send_output();

// Writes out the buffer but for what stands from `kept` on, which moves to
// its start: text that the layout may yet move.
void send_output_before(std::size_t kept);
