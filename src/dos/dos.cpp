// DOS and BIOS calls. Real mode: every pointer is an offset in the one
// segment that DS and ES hold, so its low 16 bits are the address DOS takes.
// Some BIOSes change BP in video calls: it is saved around them.
#include "dos.h"

#include <cerrno>

namespace {

// Reads (AH=3Fh) or writes (AH=40h) `size` bytes at `bytes` by handle;
// returns how many, or -1 where DOS sets the carry.
int transfer(unsigned function, int handle, const void *bytes, unsigned size) {
  unsigned ax;
  bool failed;
  asm volatile("int $0x21"
               : "=a"(ax), "=@ccc"(failed)
               : "a"(function), "b"(handle), "c"(size), "d"(bytes)
               : "memory");
  return failed ? -1 : static_cast<int>(ax & 0xFFFF);
}

} // namespace

int dos_read(int handle, char *buffer, unsigned size) {
  return transfer(0x3F00, handle, buffer, size);
}

int dos_write(int handle, const char *bytes, unsigned size) {
  return transfer(0x4000, handle, bytes, size);
}

int write_lines(int handle, const char *bytes, std::size_t size) {
  char piece[256];
  while (size > 0) {
    unsigned n = 0, taken = 0;
    for (; taken < size && n < sizeof piece - 1; ++taken) {
      if (bytes[taken] == '\n') piece[n++] = '\r';
      piece[n++] = bytes[taken];
    }
    int wrote = dos_write(handle, piece, n);
    if (wrote < 0) return EIO;
    if (static_cast<unsigned>(wrote) < n) return ENOSPC;
    bytes += taken;
    size -= taken;
  }
  return 0;
}

bool is_console(int handle, bool input) {
  unsigned info, ax = 0x4400; // AX holds the error code on failure
  bool failed;
  asm volatile("int $0x21"
               : "=d"(info), "=@ccc"(failed), "+a"(ax)
               : "b"(handle)
               : "memory");
  // Bit 7: a device, not a file; bit 0: standard input; bit 1: output.
  unsigned which = input ? 0x01 : 0x02;
  return !failed && (info & 0x80) != 0 && (info & which) != 0;
}

void dos_exit(int status) {
  asm volatile("int $0x21" : : "a"(0x4C00 | (status & 0xFF)));
  __builtin_unreachable();
}

Screen bios_screen() {
  unsigned ax, bx;
  asm volatile("pushl %%ebp; int $0x10; popl %%ebp"
               : "=a"(ax), "=b"(bx)
               : "a"(0x0F00)
               : "cc");
  return {static_cast<std::uint8_t>(ax), static_cast<std::uint8_t>(ax >> 8),
          static_cast<std::uint8_t>(bx >> 8)};
}

void bios_set_mode(std::uint8_t mode) {
  unsigned ax = mode;
  asm volatile("pushl %%ebp; int $0x10; popl %%ebp"
               : "+a"(ax)
               :
               : "ebx", "ecx", "edx", "esi", "edi", "cc", "memory");
}

std::uint8_t bios_attribute(std::uint8_t page) {
  unsigned ax;
  asm volatile("pushl %%ebp; int $0x10; popl %%ebp"
               : "=a"(ax)
               : "a"(0x0800), "b"(page << 8)
               : "cc");
  return static_cast<std::uint8_t>(ax >> 8);
}

void bios_blink_off() {
  unsigned ax = 0x1003;
  asm volatile("pushl %%ebp; int $0x10; popl %%ebp" : "+a"(ax) : "b"(0) : "cc");
}

int bios_rows() {
  unsigned char less_one;
  asm volatile("pushw %%es; mov %w1, %%es; movb %%es:0x84, %0; popw %%es"
               : "=q"(less_one)
               : "r"(0x40));
  return less_one > 0 ? less_one + 1 : 25;
}

void bios_clear(std::uint8_t attribute, int rows, int columns,
                std::uint8_t page) {
  // Some BIOSes change AX in these calls: it is an output of each.
  unsigned corner = (rows - 1) << 8 | (columns - 1), ax = 0x0600;
  asm volatile("pushl %%ebp; int $0x10; popl %%ebp"
               : "+a"(ax)
               : "b"(attribute << 8), "c"(0), "d"(corner)
               : "cc", "memory");
  ax = 0x0200;
  asm volatile("pushl %%ebp; int $0x10; popl %%ebp"
               : "+a"(ax)
               : "b"(page << 8), "d"(0)
               : "cc");
}
