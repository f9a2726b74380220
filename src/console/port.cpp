// The seam between the console and its byte streams: the one open port.
#include "open_port.h"

#include <cstring>

Port open_port{};

namespace {

bool begins(const char *bytes, std::size_t size, const char *mark) {
  std::size_t length = std::strlen(mark);
  return size >= length && std::memcmp(bytes, mark, length) == 0;
}

enum class Mark { none, utf8, utf16 };
bool utf16_found;

// Reads the start of the input into `buffer`, at least three bytes where
// the input has them, and says in `mark` whether it begins with a
// byte-order mark, UTF-8's taken away. Returns how many bytes are left.
std::size_t read_first(char *buffer, std::size_t size, Mark &mark) {
  auto read = open_port.read;
  std::size_t n = 0;
  for (std::size_t got = 1; n < 3 && n < size && got > 0; n += got)
    got = read(buffer + n, size - n);
  mark = begins(buffer, n, "\xFF\xFE") || begins(buffer, n, "\xFE\xFF")
             ? Mark::utf16
         : begins(buffer, n, "\xEF\xBB\xBF") ? Mark::utf8
                                             : Mark::none;
  if (mark != Mark::utf8) return n;
  std::memmove(buffer, buffer + 3, n - 3);
  return n > 3 ? n - 3 : read(buffer, size);
}

} // namespace

bool console_open(const Port &port) {
  open_port = port;
  utf16_found = false;
  reset_input();
  reset_output();
  reset_layout();
  if (port.look_for_mark && port.input_is_file) read_ahead();
  if (utf16_found) tell(Message::utf16_input);
  return !utf16_found;
}

void resize_output(int width) {
  if (open_port.width > 0 && width > 0) open_port.width = width;
  resize_layout();
}

int width_before_wrap(int columns) {
  return (columns >= 2 ? columns : 80) - 1;
}

std::size_t read_port(char *buffer, std::size_t size) {
  if (!open_port.look_for_mark) return open_port.read(buffer, size);
  open_port.look_for_mark = false; // only at the start of the input
  Mark mark;
  std::size_t n = read_first(buffer, size, mark);
  if (mark == Mark::utf8) open_port.input = Charset::utf8;
  utf16_found = mark == Mark::utf16;
  return utf16_found ? 0 : n;
}

bool input_in_utf16() {
  return utf16_found;
}
