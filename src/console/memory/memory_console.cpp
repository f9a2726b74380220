/*
 * Runs the console on strings: open_memory resets the shared state and opens a port whose reads
 * advance through input and whose writes append to output.
 */
#include "memory_console.h"

#include <cstring>

namespace {

std::string input, output;
std::size_t offset, chunk_size;
bool line_reads;
std::vector<std::size_t> at_reads;
int writes;

std::size_t read_memory(char *buffer, std::size_t size) {
  // Counts only what has reached write_memory, not text still buffered; the read at the end of
  // input, which returns 0, is recorded too.
  at_reads.push_back(output.size());
  std::size_t n = input.size() - offset;
  if (n > size) n = size;
  if (n > chunk_size) n = chunk_size;
  // With "ab\ncd" at offset 0, end is 2 and n at most 3, so the line feed goes with its line.
  std::size_t end = input.find('\n', offset);
  if (line_reads && end != std::string::npos && end + 1 - offset < n)
    n = end + 1 - offset;
  std::memcpy(buffer, input.data() + offset, n);
  offset += n;
  return n;
}

void write_memory(const char *bytes, std::size_t size) {
  ++writes;
  output.append(bytes, size);
}

} // namespace

void open_memory(std::string_view in, std::size_t chunk,
                 MemoryTerminal terminal) {
  input.assign(in);
  output.clear();
  offset = 0;
  chunk_size = chunk;
  line_reads = terminal.line_reads;
  at_reads.clear();
  writes = 0;
  Charset other = terminal.table ? Charset::single_byte : Charset::cp850;
  Port port{read_memory, write_memory};
  port.input = terminal.utf8_input ? Charset::utf8 : other;
  port.output = terminal.utf8_output ? Charset::utf8 : other;
  port.table = terminal.table;
  port.width = terminal.width;
  port.echo = terminal.echo;
  port.control_sequences = terminal.controls;
  port.wraps_marked = terminal.wraps_marked;
  console_open(port);
}

const std::string &memory_output() {
  // Buffered text may go out here, so memory_writes can rise.
  flush_output();
  return output;
}

const std::vector<std::size_t> &output_at_reads() {
  return at_reads;
}

int memory_writes() {
  return writes;
}
