// The seam between the console and its byte streams: the one open port.
#include "open_port.h"

#include <cstring>

Port open_port{};

void console_open(const Port &port) {
  open_port = port;
  reset_input();
  reset_output();
}

void resize_output(int width) {
  if (open_port.width > 0 && width > 0) open_port.width = width;
}

namespace {

bool begins(const char *bytes, std::size_t size, const char *mark) {
  std::size_t length = std::strlen(mark);
  return size >= length && std::memcmp(bytes, mark, length) == 0;
}

} // namespace

std::size_t read_first(std::size_t (*read)(char *, std::size_t), char *buffer,
                       std::size_t size, Mark &mark) {
  std::size_t n = 0;
  for (std::size_t got = 1; n < 3 && n < size && got > 0; n += got)
    got = read(buffer + n, size - n);
  mark = begins(buffer, n, "\xFF\xFE") || begins(buffer, n, "\xFE\xFF")
             ? Mark::utf16
         : begins(buffer, n, "\xEF\xBB\xBF") ? Mark::utf8
                                             : Mark::none;
  if (mark != Mark::utf8) return n;
  open_port.input = Charset::utf8;
  std::memmove(buffer, buffer + 3, n - 3);
  return n > 3 ? n - 3 : read(buffer, size);
}
