// The web port: the console is a terminal on a page. Its line discipline
// (echo, erase, Enter, end of input) is the page's; this file waits for the
// lines it hands over and gives the terminal what the program writes.
#include "console.h"
#include "core.h"

#include <emscripten.h>

// The calls into the page are JavaScript functions, which the
// program's own script (hockey.js) carries; they have C names, at file scope.

// Waits, without blocking the page, for its next input; copies at most
// `size` bytes of it to `buffer` and returns how many, 0 at end of input.
// The program's stack is unwound and rewound around the wait (Asyncify).
EM_ASYNC_JS(std::size_t, page_read, (char *buffer, std::size_t size), {
  const bytes = await Module.hockeyRead(size);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

// Hands the page `size` bytes of UTF-8 for its terminal; the terminal draws
// them later, so they are copied out of the program's memory.
EM_JS(void, page_write, (const char *bytes, std::size_t size),
      { Module.hockeyWrite(HEAPU8.slice(bytes, bytes + size)); });

// The columns of the page's terminal.
EM_JS(int, page_columns, (), { return Module.hockeyColumns(); });

// Shows `size` bytes of UTF-8 in the browser's console, where the page's
// developers look: the page has no standard error.
EM_JS(void, page_error, (const char *bytes, std::size_t size), {
  console.error(new TextDecoder().decode(HEAPU8.subarray(bytes, bytes + size)));
});

namespace {

// A read of the page, and the terminal's width taken afresh after it: the
// page may have been resized (a phone turned) while the program waited.
// What follows a read, a report included, is written at once, and the page
// resizes nothing meanwhile, its script running to completion; so the
// report is laid out to the terminal as it is when it appears.
std::size_t read_page(char *buffer, std::size_t size) {
  std::size_t got = page_read(buffer, size);
  resize_output(page_columns());
  return got;
}

} // namespace

// No message is told on a page (its input has no byte-order mark, and its
// reads and writes cannot fail); were one told, it would go to the
// browser's console.
void write_error(const char *bytes, std::size_t size) {
  page_error(bytes, size);
}

// The page starts the program without arguments; were it given some, their
// answer would go to its terminal.
int write_answer(std::string_view text) {
  page_write(text.data(), text.size());
  return 0;
}

int end_answered(int status) {
  return status;
}

void console_start(Encoding) {
  Port port{};
  port.read = read_page;
  port.write = page_write;
  // The page's terminal is UTF-8 both ways, echoes what is typed and
  // understands control sequences, like a Linux terminal with TERM set.
  port.input = Charset::utf8;
  port.output = Charset::utf8;
  port.echo = true;
  port.control_sequences = true;
  // The page tells the layout's line breaks from the program's own lines,
  // so that its screen-reader log and its layout after a resize follow the
  // program's lines.
  port.wraps_marked = true;
  // Laid out to the terminal's columns; 80 if it says none, as elsewhere.
  int columns = page_columns();
  port.width = columns > 0 ? columns : 80;
  console_open(port);
}

void console_end() {
  end_line();
  flush_output();
}
