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
  char bytes[buffer_size];
  std::size_t used;
};
extern OutputBuffer output_buffer;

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

// Puts code page 850 text into the buffer in the output's character set.
void put_text(const char *text, std::size_t size);

// Writes the buffer out through the port, and empties it.
void send_output();
