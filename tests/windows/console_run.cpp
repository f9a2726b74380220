// Runs a program on this process's console, with keys typed ahead of it,
// and reports, once it has ended by itself or by Ctrl-C, whether the
// console modes are as they were before it, and its exit status:
//
//   console_run PROGRAM [ARGUMENT...]
//
// writes "modes kept, status 0xN" or "modes changed: ..., status 0xN". The
// keys are those of HOCKEY_CONSOLE_KEYS, put into the console's input as
// key presses: CR is Enter, 0x1A is Ctrl-Z. With HOCKEY_CONSOLE_CP the
// console has that code page during the run. The program gets this
// process's standard handles, whether they are the console or not, but for
// its input from the file HOCKEY_CONSOLE_INPUT where that is set. With
// HOCKEY_CONSOLE_SCREEN, the console window's rows as the run left them are
// written to that file. With HOCKEY_CONSOLE_COLOURS, a decimal attribute,
// text is written in those colours and the buffer is filled with marks in
// others before the run; after it, "buffer: N marks, M cells in other
// colours, E escapes, C cells" counts what is left of them, the escape
// characters in the buffer, and its cells. This process outlives Ctrl-C: its
// handler takes the event.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

BOOL WINAPI outlive(DWORD) {
  return TRUE;
}

struct Modes {
  DWORD input = 0, output = 0;
};

Modes modes_now(HANDLE in, HANDLE out) {
  Modes m;
  GetConsoleMode(in, &m.input);
  GetConsoleMode(out, &m.output);
  return m;
}

KEY_EVENT_RECORD key(wchar_t c, bool down) {
  KEY_EVENT_RECORD k{};
  k.bKeyDown = down;
  k.wRepeatCount = 1;
  k.uChar.UnicodeChar = c;
  if (c == L'\r') {
    k.wVirtualKeyCode = VK_RETURN;
  } else if (c == 0x1A) {
    k.wVirtualKeyCode = 'Z';
    k.dwControlKeyState = LEFT_CTRL_PRESSED;
  } else {
    SHORT scan = VkKeyScanW(c);
    k.wVirtualKeyCode = scan == -1 ? 0 : LOBYTE(scan);
    if (scan != -1 && (HIBYTE(scan) & 1)) k.dwControlKeyState = SHIFT_PRESSED;
  }
  k.wVirtualScanCode =
      static_cast<WORD>(MapVirtualKeyW(k.wVirtualKeyCode, MAPVK_VK_TO_VSC));
  return k;
}

bool type_ahead(HANDLE in, const char *keys) {
  std::vector<INPUT_RECORD> records;
  for (const char *p = keys; *p != '\0'; ++p)
    for (bool down : {true, false}) {
      INPUT_RECORD r{};
      r.EventType = KEY_EVENT;
      r.Event.KeyEvent = key(static_cast<unsigned char>(*p), down);
      records.push_back(r);
    }
  DWORD written = 0;
  return records.empty() ||
         (WriteConsoleInputW(in, records.data(),
                             static_cast<DWORD>(records.size()), &written) &&
          written == records.size());
}

HANDLE console(const char *name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

// Makes the console's buffer far wider than its window, so that no line
// the program writes to fit the window wraps in the buffer: each of its
// lines is one row.
bool widen_buffer(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  COORD size = {static_cast<SHORT>(info.dwSize.X + 300), info.dwSize.Y};
  return SetConsoleScreenBufferSize(out, size) != 0;
}

// Writes to the file `path`, in UTF-8, the rows of the console window from
// its top to the cursor: a row that fills the buffer's width goes on in the
// next one, as the console wrapped it; any other ends with a line end, but
// for the cursor's own row, which has none unless the cursor is at its
// start. Blanks at the end of a row are left out.
bool write_screen(HANDLE out, const char *path) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  std::wstring text;
  std::vector<wchar_t> row(static_cast<std::size_t>(info.dwSize.X));
  for (SHORT y = info.srWindow.Top; y <= info.dwCursorPosition.Y; ++y) {
    DWORD n = 0;
    if (!ReadConsoleOutputCharacterW(out, row.data(), info.dwSize.X, {0, y},
                                     &n))
      return false;
    if (y == info.dwCursorPosition.Y) n = info.dwCursorPosition.X;
    while (n > 0 && row[n - 1] == L' ') --n;
    text.append(row.data(), n);
    bool wrapped = n == static_cast<DWORD>(info.dwSize.X);
    if (y < info.dwCursorPosition.Y && !wrapped) text += L'\n';
  }
  std::string bytes(text.size() * 3, '\0');
  int size = text.empty() ? 0
                          : WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                                static_cast<int>(text.size()),
                                                bytes.data(),
                                                static_cast<int>(bytes.size()),
                                                nullptr, nullptr);
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  bool ok = file != INVALID_HANDLE_VALUE &&
            WriteFile(file, bytes.data(), static_cast<DWORD>(size), &written,
                      nullptr) &&
            written == static_cast<DWORD>(size);
  CloseHandle(file);
  return ok;
}

const WORD mark_colours = BACKGROUND_RED | FOREGROUND_RED | FOREGROUND_GREEN |
                          FOREGROUND_BLUE | FOREGROUND_INTENSITY;

// Fills the whole buffer with marks in colours of their own, and sets
// `colours` for what is written from now on.
bool mark_buffer(HANDLE out, WORD colours) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y, done;
  return FillConsoleOutputCharacterW(out, L'X', cells, {0, 0}, &done) &&
         FillConsoleOutputAttribute(out, mark_colours, cells, {0, 0}, &done) &&
         SetConsoleTextAttribute(out, colours);
}

// Counts, over the whole buffer, the marks left, the cells in colours other
// than `colours`, the escape characters, and the cells.
bool count_left(HANDLE out, WORD colours, char *text, std::size_t size) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(info.dwSize.X));
  unsigned long marks = 0, others = 0, escapes = 0;
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    SMALL_RECT row = {0, y, static_cast<SHORT>(info.dwSize.X - 1), y};
    if (!ReadConsoleOutputW(out, cells.data(), {info.dwSize.X, 1}, {0, 0},
                            &row))
      return false;
    for (const CHAR_INFO &c : cells) {
      marks += c.Char.UnicodeChar == L'X';
      escapes += c.Char.UnicodeChar == 0x1B;
      others += c.Attributes != colours;
    }
  }
  std::snprintf(text, size,
                "\nbuffer: %lu marks, %lu cells in other colours, %lu "
                "escapes, %lu cells",
                marks, others, escapes,
                static_cast<unsigned long>(info.dwSize.X) * info.dwSize.Y);
  return true;
}

// The command line of `argv`, each word quoted; none holds a quote.
std::string command_line(int argc, char **argv) {
  std::string line;
  for (int k = 1; k < argc; ++k)
    line += (k > 1 ? " \"" : "\"") + std::string(argv[k]) + "\"";
  return line;
}

// Starts `argv` on this process's standard handles; false if it cannot.
bool start(int argc, char **argv, PROCESS_INFORMATION &child) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  if (const char *path = std::getenv("HOCKEY_CONSOLE_INPUT"))
    startup.hStdInput = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  std::string line = command_line(argc, argv);
  return CreateProcessA(argv[1], line.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &child) != 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 125;
  // The console itself, whatever the standard handles are.
  HANDLE in = console("CONIN$"), out = console("CONOUT$");
  SetConsoleCtrlHandler(outlive, TRUE);
  Modes before = modes_now(in, out);
  const char *keys = std::getenv("HOCKEY_CONSOLE_KEYS");
  if (keys != nullptr && !type_ahead(in, keys)) return 124;
  UINT input_cp = GetConsoleCP(), output_cp = GetConsoleOutputCP();
  if (const char *cp = std::getenv("HOCKEY_CONSOLE_CP")) {
    UINT page = static_cast<UINT>(std::atoi(cp));
    if (!SetConsoleCP(page) || !SetConsoleOutputCP(page)) return 123;
  }
  const char *screen = std::getenv("HOCKEY_CONSOLE_SCREEN");
  if (screen != nullptr && !widen_buffer(out)) return 121;
  const char *colours_set = std::getenv("HOCKEY_CONSOLE_COLOURS");
  WORD colours = colours_set ? static_cast<WORD>(std::atoi(colours_set)) : 0;
  if (colours_set != nullptr && !mark_buffer(out, colours)) return 120;
  PROCESS_INFORMATION child{};
  if (!start(argc, argv, child)) return 126;
  DWORD status = 0;
  WaitForSingleObject(child.hProcess, INFINITE);
  GetExitCodeProcess(child.hProcess, &status);
  SetConsoleCP(input_cp);
  SetConsoleOutputCP(output_cp);
  if (screen != nullptr && !write_screen(out, screen)) return 122;
  char left[160] = "";
  if (colours_set != nullptr && !count_left(out, colours, left, sizeof left))
    return 119;
  Modes after = modes_now(in, out);
  char text[160];
  int n;
  if (before.input == after.input && before.output == after.output)
    n = std::snprintf(text, sizeof text, "\nmodes kept, status 0x%lx\n",
                      static_cast<unsigned long>(status));
  else
    n = std::snprintf(text, sizeof text,
                      "\nmodes changed: input 0x%lx to 0x%lx, output 0x%lx "
                      "to 0x%lx, status 0x%lx\n",
                      static_cast<unsigned long>(before.input),
                      static_cast<unsigned long>(after.input),
                      static_cast<unsigned long>(before.output),
                      static_cast<unsigned long>(after.output),
                      static_cast<unsigned long>(status));
  DWORD written;
  WriteConsoleA(out, left, static_cast<DWORD>(std::strlen(left)), &written,
                nullptr);
  WriteConsoleA(out, text, static_cast<DWORD>(n), &written, nullptr);
  return 0;
}
