// The standard port: descriptors 0 and 1 of a POSIX process, read and
// written through every interruption and wait. What the terminal can do is
// decided here, once, at start: where the input is typed at the terminal
// that shows the output, the program edits the line itself (editor.h). A
// read error ends the input as its end would, and is told, with status 2,
// once the players entered are reported.
#include "console.h"
#include "core.h"
#include "descriptors.h"
#include "editor.h"
#include "streams.h"
#include "terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool editing; // the program edits the typed line itself

// What is written after a read is laid out to the terminal as it is then.
void follow_width() {
  if (was_resized()) resize_output(terminal_columns());
}

// After a stop the shell has written lines of its own: once continued in
// the foreground, the question is asked again before the program reads on,
// and the editor's half-typed line shown after it. A stop that came just
// before a wait counts too; there the question is written over itself.
void ask_again_after_a_stop() {
  if (!was_continued()) return;
  ask_again();
  if (editing) show_line_again();
}

// Reads more input, or more keys for the editor; after an error, none.
std::size_t read_more(char *buffer, std::size_t size) {
  for (;;) {
    ask_again_after_a_stop();
    if (!wait_for_keys()) continue;
    ssize_t n = read(0, buffer, size);
    follow_width();
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR || (would_block(errno) && wait_ready(0, POLLIN)))
      continue;
    input_failed(std::strerror(errno));
    return 0;
  }
}

// A line of the editor's, which may come from keys received before a stop
// or a resize.
std::size_t read_typed(char *buffer, std::size_t size) {
  ask_again_after_a_stop();
  std::size_t n = read_line(buffer, size);
  follow_width();
  return n;
}

// A reader that has gone ends the run quietly, as it ends the standard
// tools; any other failure is told.
void tell_write_failure(int error) {
  if (error == EPIPE) end_by_broken_pipe();
  tell(Message::write_failed, std::strerror(error));
}

// Output that cannot be written ends the run at once.
void write_output(const char *bytes, std::size_t size) {
  int error = write_fully(1, bytes, size);
  if (error == 0) return;
  tell_write_failure(error);
  leave_terminal();
  _exit(2);
}

} // namespace

int end_answered(int status) {
  return status;
}

int write_answer(std::string_view text) {
  ignore_write_signals();
  int error = write_fully(1, text.data(), text.size());
  if (error == 0) return 0;
  tell_write_failure(error);
  return 2;
}

void console_start(Encoding redirected) {
  ignore_write_signals();
  Port port{};
  port.read = read_more;
  port.write = write_output;
  bool input_is_terminal = is_terminal(0);
  int columns = terminal_columns();
  bool output_is_terminal = columns >= 0;
  port.look_for_mark = !input_is_terminal;
  // A terminal is no regular file: it needs no fstat.
  struct stat input;
  port.input_is_file =
      !input_is_terminal && fstat(0, &input) == 0 && S_ISREG(input.st_mode);
  describe_streams(port, input_is_terminal, columns, redirected);
  const char *term = std::getenv("TERM");
  port.control_sequences = output_is_terminal && term != nullptr &&
                           *term != '\0' && std::strcmp(term, "dumb") != 0;
  Keyboard keyboard = Keyboard::none;
  if (input_is_terminal && output_is_terminal)
    keyboard = Keyboard::own_editing;
  else if (input_is_terminal)
    keyboard = port.input == Charset::utf8 && lacks_utf8_erase()
                   ? Keyboard::utf8_erase
                   : Keyboard::as_found;
  editing = watch_terminals(keyboard, output_is_terminal) &&
            keyboard == Keyboard::own_editing;
  if (editing) {
    start_editing(read_more, write_output, port.input);
    port.read = read_typed;
  }
  if (!console_open(port))
    _exit(2); // a file in UTF-16: no terminal to put back
}

void console_end() {
  end_line();
  flush_output();
  bool told = tell_input_fault();
  leave_terminal();
  if (told) _exit(2);
}
