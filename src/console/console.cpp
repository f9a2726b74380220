/*
 * Starts input, then output, afresh on the same port.
 */
#include "port.h"

void console_open(const Port &port) {
  reset_input(port);
  reset_output(port);
}
