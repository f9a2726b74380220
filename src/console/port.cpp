// The seam between the console and its byte streams: the one open port.
#include "streams.h"

Port open_port{};

void console_open(const Port &port) {
  open_port = port;
  reset_input();
  reset_output();
}
