// The messages of the console, each written once: what went wrong, in the
// one form every port tells it in, the port giving the reason in its
// system's words and the bytes to standard error.
#include "open_port.h"

namespace {

const char *const texts[] = {
    "cannot write the output",
    "cannot read the input",
    "the input is UTF-16; save it as UTF-8 or code page 850",
};

char read_reason[256]; // why a read failed, the system's words; "" if none
bool read_failed;

// Appends `text` to `line`, n bytes so far, as far as it has room for it
// and a line feed after it.
void append(char *line, std::size_t &n, std::size_t size, const char *text) {
  for (; *text != '\0' && n < size - 1; ++text) line[n++] = *text;
}

} // namespace

void tell(Message message, const char *reason) {
  char line[1024];
  std::size_t n = 0;
  append(line, n, sizeof line, "hockey: ");
  append(line, n, sizeof line, texts[static_cast<int>(message)]);
  if (reason != nullptr) {
    append(line, n, sizeof line, ": ");
    append(line, n, sizeof line, reason);
  }
  line[n++] = '\n';
  write_error(line, n);
}

void input_failed(const char *reason) {
  read_failed = true;
  std::size_t n = 0;
  append(read_reason, n, sizeof read_reason, reason);
  read_reason[n] = '\0';
}

bool input_has_failed() {
  return read_failed;
}

bool tell_input_fault() {
  if (input_in_utf16())
    tell(Message::utf16_input);
  else if (read_failed)
    tell(Message::read_failed, read_reason);
  return input_in_utf16() || read_failed;
}
