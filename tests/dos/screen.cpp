// SCREEN.COM, for the DOS tests: with no argument, writes to standard
// output what the screen shows: the 8,000 bytes of video memory at
// B800:0000 (up to 80 columns by 50 rows, character and attribute), then the
// cursor's row and column, the video mode, the columns and the rows, one
// byte each. "/P" followed by two hexadecimal digits fills the screen with
// '#' in that attribute and puts the cursor at row 5, column 10; "/G"
// switches to the 320 by 200 graphics mode 13h, "/M" followed by a digit to
// that video mode, "/L" to 50 rows (the 8 by 8 font). Those set the screen for
// HOCKEY.COM to find.
#include "dos.h"

#include <cstdint>

namespace {

void copy_video(char *to) {
  asm volatile("pushw %%ds; movw $0xB800, %%ax; movw %%ax, %%ds;"
               "xorl %%esi, %%esi; rep movsb; popw %%ds"
               : "+D"(to)
               : "c"(8000)
               : "eax", "esi", "memory");
}

void cursor(std::uint8_t page, std::uint8_t &row, std::uint8_t &column) {
  unsigned dx, ax = 0x0300;
  asm volatile("pushl %%ebp; int $0x10; popl %%ebp"
               : "=d"(dx), "+a"(ax)
               : "b"(page << 8)
               : "ecx", "cc");
  row = static_cast<std::uint8_t>(dx >> 8);
  column = static_cast<std::uint8_t>(dx);
}

// int 10h with AX, BX, CX and DX as given, any of them changed by it.
void video(unsigned ax, unsigned bx, unsigned cx, unsigned dx) {
  asm volatile("pushl %%ebp; int $0x10; popl %%ebp"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "cc", "memory");
}

// The whole screen in '#' of `attribute` (AH=09h at 0,0), the cursor at
// row 5, column 10 (AH=02h).
void paint(std::uint8_t attribute, unsigned cells) {
  video(0x0200, 0, 0, 0);
  video(0x0900 | '#', attribute, cells, 0);
  video(0x0200, 0, 0, 5 << 8 | 10);
}

// AX=1112h: the 8 by 8 font, 50 rows on VGA.
void fifty_rows() {
  video(0x1112, 0, 0, 0);
}

int hex(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

char dump[8005];

} // namespace

int main(int argc, char **argv) {
  char option = argc > 1 && argv[1][0] == '/' ? argv[1][1] | 0x20 : 0;
  Screen screen = bios_screen();
  if (option == 'g') bios_set_mode(0x13);
  if (option == 'm') bios_set_mode(static_cast<std::uint8_t>(hex(argv[1][2])));
  if (option == 'l') fifty_rows();
  if (option == 'p') {
    auto attribute = hex(argv[1][2]) << 4 | hex(argv[1][3]);
    paint(static_cast<std::uint8_t>(attribute),
          static_cast<unsigned>(screen.columns * bios_rows()));
  }
  if (option != 0) return 0;
  copy_video(dump);
  std::uint8_t row, column;
  cursor(screen.page, row, column);
  dump[8000] = static_cast<char>(row);
  dump[8001] = static_cast<char>(column);
  dump[8002] = static_cast<char>(screen.mode);
  dump[8003] = static_cast<char>(screen.columns);
  dump[8004] = static_cast<char>(bios_rows());
  return dos_write(1, dump, sizeof dump) == sizeof dump ? 0 : 2;
}
