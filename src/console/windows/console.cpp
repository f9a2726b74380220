// The standard port on Windows: the process's standard handles. A handle
// that GetConsoleMode accepts is a console, read and written in UTF-16 and
// translated here to and from code page 850; any other handle carries bytes
// in the character set --encoding names, with no text-mode translation of
// line ends or of Ctrl-Z. What the console can do is decided here, once, at
// start. A console of the program's own (started from Explorer) waits for
// Enter at the end, so that the report, the help or a message stays on the
// screen.
#include "console.h"
#include "core.h"
#include "cp850.h"
#include "streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace {

// The C library's standard streams, which the answers to the options and
// their messages go through before the console starts, are text streams on
// Windows: each LF would go out as CR LF. They are made binary first.
[[maybe_unused]] const bool binary_streams = [] {
  for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  return true;
}();

HANDLE input, output;
WORD colours; // the output console's attributes as the run found them
bool typed;   // the input is the console's
bool waits;   // the console is the program's own: Enter ends it

// Ctrl-C and Ctrl-Break end the run with the status that Windows' own
// handler gives, STATUS_CONTROL_C_EXIT, under wine too; the other events
// (the window closed, a logoff) go on to that handler.
BOOL WINAPI end_by_control(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
    ExitProcess(STATUS_CONTROL_C_EXIT);
  return FALSE;
}

// Output that cannot be written ends the run at once, saying why.
[[noreturn]] void fail_output(DWORD error) {
  tell(Message::write_failed, system_reason(error));
  ExitProcess(2);
}

// The error of a write that failed, or that wrote nothing.
DWORD error_of_write(BOOL ok) {
  return ok ? ERROR_WRITE_FAULT : GetLastError();
}

DWORD at_most(std::size_t size, DWORD limit) {
  return size < limit ? static_cast<DWORD>(size) : limit;
}

// A pipe whose writer has closed it ends the input, as its end does; any
// other failure is a read error, told at the end of the run.
std::size_t read_file(char *buffer, std::size_t size) {
  DWORD n = 0;
  if (ReadFile(input, buffer, at_most(size, 1 << 30), &n, nullptr)) return n;
  DWORD error = GetLastError();
  if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF)
    input_failed(system_reason(error));
  return 0;
}

// The console collects a line, echoed and edited as its own settings say,
// and hands it over with CR LF at its end; a line that begins with Ctrl-Z
// ends the input (Port::ctrl_z_ends_input). A read that Ctrl-C interrupts
// returns nothing, with ERROR_OPERATION_ABORTED: it is made again, for the
// handler to end the run.
std::size_t read_console(char *buffer, std::size_t size) {
  static wchar_t units[4096];
  DWORD n = 0;
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    BOOL ok = ReadConsoleW(input, units, at_most(size, 4096), &n, nullptr);
    if (ok && n > 0) break;
    DWORD error = GetLastError();
    if (error == ERROR_OPERATION_ABORTED) continue;
    if (!ok) input_failed(system_reason(error));
    return 0;
  }
  for (DWORD k = 0; k < n; ++k) buffer[k] = utf16_to_cp850(units[k]);
  // The window may have been resized while the program waited: what
  // follows is laid out to it as it is now.
  resize_output(console_width());
  return n;
}

void write_file(const char *bytes, std::size_t size) {
  while (size > 0) {
    DWORD n = 0;
    BOOL ok = WriteFile(output, bytes, at_most(size, 1 << 30), &n, nullptr);
    if (!ok || n == 0) fail_output(error_of_write(ok));
    bytes += n;
    size -= n;
  }
}

// WriteConsoleW shows every character whatever the console's code page.
void write_console(const char *bytes, std::size_t size) {
  static wchar_t units[4096];
  while (size > 0) {
    DWORD count = at_most(size, 4096);
    for (DWORD k = 0; k < count; ++k)
      units[k] = cp850_to_utf16(static_cast<unsigned char>(bytes[k]));
    for (DWORD done = 0; done < count;) {
      DWORD n = 0;
      BOOL ok = WriteConsoleW(output, units + done, count - done, &n, nullptr);
      if (!ok || n == 0) fail_output(error_of_write(ok));
      done += n;
    }
    bytes += count;
    size -= count;
  }
}

// The clear of cls: the whole buffer blank in the colours found at start,
// the cursor at its top-left corner. Every console takes these calls, and
// the console's mode is never changed.
void clear_console() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y, done;
  FillConsoleOutputCharacterW(output, L' ', cells, {0, 0}, &done);
  FillConsoleOutputAttribute(output, colours, cells, {0, 0}, &done);
  SetConsoleCursorPosition(output, {0, 0});
}

// Whether the program reads and writes a console that is its alone, as when
// Explorer, a shortcut or Run started it: its window closes as the program
// ends.
bool own_console(bool input_is_console, bool output_is_console) {
  DWORD processes[2];
  return input_is_console && output_is_console &&
         GetConsoleProcessList(processes, 2) == 1;
}

bool is_console(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

// Keeps the window open until Enter is pressed or the console goes.
void wait_for_enter() {
  write_text("Prima Enter para sair."_text);
  flush_output();
  wchar_t units[256];
  for (DWORD n = 0; ReadConsoleW(input, units, 256, &n, nullptr) && n > 0;)
    if (units[n - 1] == L'\n') return;
}

} // namespace

// The answers to the options go through the C library's standard output,
// binary since the start; its failure is told in the C library's words.
int write_answer(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
      std::fflush(stdout) == 0)
    return 0;
  tell(Message::write_failed, std::strerror(errno));
  return 2;
}

// The help, the version or a wrong argument's message stays in a window of
// the program's own until Enter is pressed. Its input is then the console,
// so the console opens on it with nothing read or cleared.
int end_answered(int status) {
  if (own_console(is_console(GetStdHandle(STD_INPUT_HANDLE)),
                  is_console(GetStdHandle(STD_OUTPUT_HANDLE)))) {
    console_start();
    wait_for_enter();
  }
  return status;
}

void console_start(Encoding redirected) {
  input = GetStdHandle(STD_INPUT_HANDLE);
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  bool input_is_console = is_console(input);
  bool output_is_console = is_console(output);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (output_is_console && GetConsoleScreenBufferInfo(output, &info))
    colours = info.wAttributes;
  else
    colours = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  SetConsoleCtrlHandler(end_by_control, TRUE);
  Port port{};
  port.read = input_is_console ? read_console : read_file;
  port.look_for_mark = !input_is_console; // a file Notepad or PowerShell wrote
  port.input_is_file = GetFileType(input) == FILE_TYPE_DISK;
  port.ctrl_z_ends_input = input_is_console;
  port.write = output_is_console ? write_console : write_file;
  port.clear = output_is_console ? clear_console : nullptr;
  describe_streams(port, input_is_console, output_is_console, redirected);
  if (!console_open(port)) ExitProcess(2); // a file in UTF-16
  typed = input_is_console;
  waits = own_console(input_is_console, output_is_console);
}

// A read error, or input in UTF-16, is told once the players entered are
// reported, with status 2, as on every platform; on a console of the
// program's own, before the wait for Enter, so that it is seen. What was
// typed ahead at the console and not read goes, so that none of it reaches
// the shell, nor takes the place of that Enter.
void console_end() {
  end_line();
  flush_output();
  bool told = tell_input_fault();
  if (typed) FlushConsoleInputBuffer(input);
  if (waits) wait_for_enter();
  if (told) ExitProcess(2);
}
