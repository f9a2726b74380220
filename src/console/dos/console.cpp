// The DOS port: standard input and output by handle, and the text screen
// through the BIOS. At the console DOS's own line input echoes and edits
// what is typed; the program echoes nothing itself. Every line end goes out
// as carriage return and line feed, to the console and to files alike.
#include "console.h"
#include "dos.h"
#include "port.h"

#include <cerrno>
#include <cstring>

namespace {

int input_fault;        // why the input stopped short: an errno, or 0
int raw_console = -1;   // the console in raw mode, for what cooked mode drops
bool line_start = true; // console input: the next byte begins a line
bool typed_end;         // console input: Ctrl-Z began a line
std::uint8_t colours;   // the attribute found under the cursor at start
Screen screen;          // the screen as found at start, in a text mode
int rows;               // its rows, as the BIOS counts them

unsigned at_most(std::size_t size, unsigned limit) {
  return size < limit ? static_cast<unsigned>(size) : limit;
}

// Says on standard error what went wrong, and why where `error` is not 0.
void tell(const char *what, int error) {
  static const char prefix[] = "hockey: ";
  write_lines(2, prefix, sizeof prefix - 1);
  write_lines(2, what, std::strlen(what));
  if (error != 0) {
    const char *reason = std::strerror(error);
    write_lines(2, ": ", 2);
    write_lines(2, reason, std::strlen(reason));
  }
  write_lines(2, "\n", 1);
}

// A file or a device other than the console: every byte as it is, 0x1A
// included. After an error, nothing more.
std::size_t read_more(char *buffer, std::size_t size) {
  if (input_fault != 0) return 0;
  int n = dos_read(0, buffer, at_most(size, 0x4000));
  if (n >= 0) return static_cast<std::size_t>(n);
  input_fault = EIO;
  return 0;
}

// DOS hands over a typed line with CR LF at its end, in as many reads as
// it takes. Ctrl-Z at the start of a line ends the input, in either form
// DOS gives it: a read of no bytes (FreeDOS) or a line that begins with
// 1Ah (1A 0D 0A, DOSBox). DOS has echoed it and its line end either way,
// so the cursor stands at the start of a line.
std::size_t read_console(char *buffer, std::size_t size) {
  if (typed_end) return 0;
  std::size_t n = read_more(buffer, size);
  if (n == 0 && input_fault != 0) return 0;
  if (n == 0 || (line_start && buffer[0] == 0x1A)) {
    typed_end = true;
    line_started();
    return 0;
  }
  line_start = buffer[n - 1] == '\n';
  return n;
}

// A write that DOS completes short or refuses ends the run, saying why on
// standard error, with status 2. At the console the text is written in
// DOS's cooked mode, which stops at a 1Ah byte (a name may hold one): that
// byte goes through the console in raw mode. The rest stays cooked, so that
// Ctrl-C still ends the run and Ctrl-S still holds the output, which raw
// mode would ignore.
void write_output(const char *bytes, std::size_t size) {
  int error = write_lines(1, bytes, size, raw_console);
  if (error == 0) return;
  tell("cannot write the output", error);
  dos_exit(2);
}

// Input that could not be read to its end is told once the players entered
// are reported, with status 2.
[[noreturn]] void fail_input() {
  if (input_in_utf16())
    tell("the input is UTF-16; save it as UTF-8 or code page 850", 0);
  else
    tell("cannot read the input", input_fault);
  dos_exit(2);
}

// Blanks the screen in the colours found at start and homes the cursor;
// nothing of it goes into the output stream.
void clear_bios() {
  bios_clear(colours, rows, screen.columns, screen.page);
}

bool text_mode(std::uint8_t mode) {
  return mode <= 3 || mode == 7;
}

// The screen as the run finds it: in a text mode (80-column colour text,
// mode 3, if it was not), its colours taken from under the cursor, and
// blinking off so that those colours show as they are.
void take_screen() {
  screen = bios_screen();
  if (!text_mode(screen.mode)) {
    bios_set_mode(3);
    screen = bios_screen();
  }
  colours = bios_attribute(screen.page);
  bios_blink_off();
  rows = bios_rows();
}

// DOS's code page is taken to be 850, the program's own, for --encoding=
// locale; UTF-8 only where it is asked for.
Charset charset_of(Encoding encoding) {
  return encoding == Encoding::utf8 ? Charset::utf8 : Charset::cp850;
}

} // namespace

int write_answer(std::string_view text) {
  int error = write_lines(1, text.data(), text.size());
  if (error == 0) return 0;
  tell("cannot write the output", error);
  return 2;
}

void console_start(Encoding redirected) {
  take_screen();
  bool typed = is_console(0, true), shown = is_console(1, false);
  Port port{};
  port.read = typed ? read_console : read_more;
  port.marked = !typed;
  port.write = write_output;
  port.clear = clear_bios;
  port.input = typed ? Charset::cp850 : charset_of(redirected);
  port.output = shown ? Charset::cp850 : charset_of(redirected);
  // The cursor wraps as soon as a row's last column is written: a report
  // laid out to every column would leave empty rows after full ones.
  port.width = shown ? (screen.columns >= 2 ? screen.columns : 80) - 1 : 0;
  port.echo = typed && shown;
  if (shown) raw_console = open_raw_console();
  console_open(port);
}

void console_end() {
  end_line();
  flush_output();
  if (input_fault != 0 || input_in_utf16()) fail_input();
}
