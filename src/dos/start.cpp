// The start of the program. DOS loads a .COM file at offset 0x100 of a
// segment that CS, DS, ES and SS all hold, after the program segment
// prefix, with SP near the segment's top. The code is 32-bit code run in
// real mode (GCC's -m16), so the top half of ESP is made zero first.
#include "dos.h"

#include <cstddef>

int main(int argc, char **argv);

extern "C" {
extern char __bss_start[], __bss_end[];
extern void (*__init_array_start[])(), (*__init_array_end[])();
extern const unsigned char psp_tail[]; // the command tail, PSP offset 0x80
[[noreturn]] void start_program();
}

asm(".section .text.start, \"ax\"\n"
    ".globl _start\n"
    "_start:\n"
    "  cld\n"
    "  movzwl %sp, %esp\n"
    "  fninit\n"
    "  jmp start_program\n"
    ".previous\n");

namespace {

// The words of the command tail, at most 127 bytes up to its carriage
// return.
char words[128];
char *argv[66];

int split_command_line() {
  static char name[] = "HOCKEY";
  int argc = 0;
  argv[argc++] = name;
  std::size_t length = psp_tail[0] < 127 ? psp_tail[0] : 127;
  for (std::size_t k = 0; k < length; ++k) {
    char c = static_cast<char>(psp_tail[1 + k]);
    words[k] = c == ' ' || c == '\t' || c == '\r' ? '\0' : c;
  }
  words[length] = '\0';
  for (std::size_t k = 0; k < length; ++k)
    if (words[k] != '\0' && (k == 0 || words[k - 1] == '\0'))
      argv[argc++] = words + k;
  argv[argc] = nullptr;
  return argc;
}

} // namespace

// The data with no initial value are zero, the floating-point unit is in
// its default state (64-bit significand, round to nearest), and the static
// constructors have run, before main.
void start_program() {
  for (char *p = __bss_start; p < __bss_end; ++p) *p = 0;
  for (auto *f = __init_array_start; f < __init_array_end; ++f) (*f)();
  int argc = split_command_line();
  dos_exit(main(argc, argv));
}
