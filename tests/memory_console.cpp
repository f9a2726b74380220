/*
 * Runs the console on strings in memory: open_memory resets the shared state and installs two
 * callbacks, one serving input in pieces, one collecting output.
 */
#include "memory_console.h"

#include "port.h"

#include <cstring>

namespace {

std::string input, output;
std::size_t offset, chunk_size;
int reads;

std::size_t read_memory(char *buffer, std::size_t size) {
  ++reads;
  std::size_t n = input.size() - offset;
  if (n > size) n = size;
  // With 10 bytes left, size 8 and chunk_size 3, a read gives 3; at the input's end, 0.
  if (n > chunk_size) n = chunk_size;
  std::memcpy(buffer, input.data() + offset, n);
  offset += n;
  return n;
}

void write_memory(const char *bytes, std::size_t size) {
  output.append(bytes, size);
}

} // namespace

void open_memory(std::string_view in, std::size_t chunk,
                 MemoryTerminal terminal) {
  input.assign(in);
  output.clear();
  offset = 0;
  chunk_size = chunk;
  reads = 0;
  console_open(Port{read_memory, write_memory, terminal.utf8_input,
                    terminal.utf8_output, terminal.controls});
}

const std::string &memory_output() {
  // Without this, text the console still holds would be missing.
  flush_output();
  return output;
}

int memory_reads() {
  return reads;
}
