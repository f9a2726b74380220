// The DOS port: standard input and output by handle, and the text screen
// through the BIOS. At the console DOS's own line input echoes and edits
// what is typed; the program echoes nothing itself. Every line end goes out
// as carriage return and line feed, to the console and to files alike.
#include "console.h"
#include "core.h"
#include "dos.h"

#include <cerrno>
#include <cstring>

namespace {

int raw_console = -1; // the console in raw mode, for what cooked mode drops
bool typed;           // the input is the console's
std::uint8_t colours; // the attribute found under the cursor at start
Screen screen;        // the screen as found at start, in a text mode
int rows;             // its rows, as the BIOS counts them

unsigned at_most(std::size_t size, unsigned limit) {
  return size < limit ? static_cast<unsigned>(size) : limit;
}

// The console or a file alike: every byte as it is, 0x1A included. DOS
// hands over a typed line with CR LF at its end, in as many reads as it
// takes; Ctrl-Z at the start of a line ends the input, in either form DOS
// gives it (Port::ctrl_z_ends_input): a read of no bytes (FreeDOS) or a
// line that begins with 1Ah (1A 0D 0A, DOSBox).
std::size_t read_more(char *buffer, std::size_t size) {
  int n = dos_read(0, buffer, at_most(size, 0x4000));
  if (n >= 0) return static_cast<std::size_t>(n);
  input_failed(std::strerror(EIO));
  return 0;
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
  tell(Message::write_failed, std::strerror(error));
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

// The screen as the run found it (`screen`), made ready once its input is
// accepted: in a text mode (80-column colour text, mode 3, if it was not),
// its colours taken from under the cursor, and blinking off so that those
// colours show as they are.
void prepare_screen() {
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

void write_error(const char *bytes, std::size_t size) {
  write_lines(2, bytes, size);
}

int write_answer(std::string_view text) {
  int error = write_lines(1, text.data(), text.size());
  if (error == 0) return 0;
  tell(Message::write_failed, std::strerror(error));
  return 2;
}

int end_answered(int status) {
  return status;
}

// Input from a file is read before the screen is touched: a file in UTF-16
// is refused with the screen as it was.
void console_start(Encoding redirected) {
  screen = bios_screen();
  bool input_is_console = is_console(0, true);
  bool output_is_console = is_console(1, false);
  Port port{};
  port.read = read_more;
  port.look_for_mark = !input_is_console;
  port.input_is_file = is_file(0);
  port.ctrl_z_ends_input = input_is_console;
  port.write = write_output;
  port.clear = clear_bios;
  port.input = input_is_console ? Charset::cp850 : charset_of(redirected);
  port.output = output_is_console ? Charset::cp850 : charset_of(redirected);
  // The cursor wraps as soon as a row's last column is written.
  port.width = output_is_console ? width_before_wrap(screen.columns) : 0;
  port.echo = input_is_console && output_is_console;
  typed = input_is_console;
  if (!console_open(port)) dos_exit(2);
  prepare_screen();
  if (output_is_console) {
    // Laid out to the screen made ready: a graphics mode became mode 3.
    resize_output(width_before_wrap(screen.columns));
    raw_console = open_raw_console();
  }
}

// A read error, or input in UTF-16, is told once the players entered are
// reported, with status 2. What was typed ahead at the console and not
// read goes, so that none of it reaches the shell.
void console_end() {
  end_line();
  flush_output();
  if (typed) dos_flush_keyboard();
  if (tell_input_fault()) dos_exit(2);
}
