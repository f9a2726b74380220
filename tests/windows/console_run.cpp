// Runs a program on this process's console, with keys typed ahead of it,
// and reports, once it has ended by itself or by Ctrl-C, whether the
// console modes are as they were before it, and its exit status:
//
//   console_run PROGRAM
//
// writes "modes kept, status 0xN" or "modes changed: ..., status 0xN". The
// keys are those of HOCKEY_CONSOLE_KEYS, put into the console's input as
// key presses: CR is Enter, 0x1A is Ctrl-Z. This process outlives Ctrl-C:
// its handler takes the event.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) return 125;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  SetConsoleCtrlHandler(outlive, TRUE);
  Modes before = modes_now(in, out);
  const char *keys = std::getenv("HOCKEY_CONSOLE_KEYS");
  if (keys != nullptr && !type_ahead(in, keys)) return 124;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(argv[1], nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &child))
    return 126;
  DWORD status = 0;
  WaitForSingleObject(child.hProcess, INFINITE);
  GetExitCodeProcess(child.hProcess, &status);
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
  WriteConsoleA(out, text, static_cast<DWORD>(n), &written, nullptr);
  return 0;
}
