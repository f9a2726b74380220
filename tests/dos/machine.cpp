// MACHINE.COM, for the DOS tests on FreeDOS in QEMU: what the tests do from
// inside the machine.
//   /Q        ends the machine: a write to port F4h, where QEMU's
//             isa-debug-exit device makes QEMU exit.
//   /Kxx...   puts each pair of hexadecimal digits, as a key, into the BIOS
//             keyboard buffer (int 16h, AH=05h): a byte that SeaBIOS's
//             keyboard cannot type (it has no Alt+numpad), or keys typed
//             ahead of a run. The buffer holds 15.
//   /W WORDS  shows WORDS (such as a run's name and status) to the test in
//             the BIOS data area's inter-application area, 0040:00F0, then
//             waits for a key and blanks it again: the test reads the screen
//             a run left before the next run starts. Nothing is written to
//             the screen.
#include <cstddef>
#include <cstdint>

namespace {

int hex(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

void stuff_key(std::uint8_t byte) {
  unsigned ax = 0x0500;
  asm volatile("int $0x16" : "+a"(ax) : "c"(byte) : "cc");
}

unsigned wait_for_key() {
  unsigned ax = 0;
  asm volatile("int $0x16" : "+a"(ax) : : "cc");
  return ax;
}

// Copies the 16 bytes of `area` to 0040:00F0.
void show(const char *area) {
  asm volatile("pushw %%es; movw $0x40, %%ax; movw %%ax, %%es;"
               "movl $0xF0, %%edi; rep movsb; popw %%es"
               : "+S"(area)
               : "c"(16)
               : "eax", "edi", "memory");
}

void end_machine() {
  asm volatile("outb %%al, $0xF4" : : "a"(0));
}

char area[16];

} // namespace

int main(int argc, char **argv) {
  char option = argc > 1 && argv[1][0] == '/' ? argv[1][1] | 0x20 : 0;
  if (option == 'q') end_machine();
  if (option == 'k')
    for (const char *p = argv[1] + 2; p[0] != '\0' && p[1] != '\0'; p += 2)
      stuff_key(static_cast<std::uint8_t>(hex(p[0]) << 4 | hex(p[1])));
  if (option == 'w') {
    std::size_t n = 0;
    for (int k = 2; k < argc; ++k) {
      if (k > 2 && n < sizeof area - 1) area[n++] = ' ';
      for (const char *p = argv[k]; *p != '\0' && n < sizeof area - 1; ++p)
        area[n++] = *p;
    }
    show(area);
    wait_for_key();
    area[0] = '\0';
    show(area);
  }
  return option == 'q' || option == 'k' || option == 'w' ? 0 : 1;
}
