// The seam between the console and its byte streams: the one open port.
#include "open_port.h"

Port open_port{};

void console_open(const Port &port) {
  open_port = port;
  reset_input();
  reset_output();
}

void resize_output(int width) {
  if (open_port.width > 0 && width > 0) open_port.width = width;
}

void input_in_utf8() {
  open_port.input = Charset::utf8;
}
