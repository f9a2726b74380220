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

// int 21h, AX=4400h (get) or AX=4401h (set): the handle's device
// information; false where DOS refuses.
bool device_info(int handle, unsigned function, unsigned &info) {
  unsigned ax = function; // AX holds the error code on failure
  bool failed;
  asm volatile("int $0x21"
               : "+d"(info), "=@ccc"(failed), "+a"(ax)
               : "b"(handle)
               : "memory");
  return !failed;
}

// Bits of the device information: a device, not a file; and of a device,
// the standard input, the standard output, raw mode.
constexpr unsigned device = 0x80, standard_input = 0x01, standard_output = 0x02,
                   raw_mode = 0x20;

// Writes `n` bytes by handle; 0, or why not all of them were written.
int write_all(int handle, const char *bytes, unsigned n) {
  int wrote = dos_write(handle, bytes, n);
  if (wrote < 0) return EIO;
  if (static_cast<unsigned>(wrote) == n) return 0;
  unsigned info = 0;
  bool to_device = device_info(handle, 0x4400, info) && (info & device) != 0;
  return to_device ? EDEVICESHORT : ENOSPC;
}

} // namespace

int dos_read(int handle, char *buffer, unsigned size) {
  return transfer(0x3F00, handle, buffer, size);
}

int dos_write(int handle, const char *bytes, unsigned size) {
  return transfer(0x4000, handle, bytes, size);
}

int write_lines(int handle, const char *bytes, std::size_t size, int raw) {
  char piece[256];
  while (size > 0) {
    unsigned n = 0, taken = 0;
    for (; taken < size && n < sizeof piece - 1; ++taken) {
      if (bytes[taken] == '\x1A' && raw != -1) break;
      if (bytes[taken] == '\n') piece[n++] = '\r';
      piece[n++] = bytes[taken];
    }
    int error = n > 0 ? write_all(handle, piece, n) : 0;
    if (error == 0 && taken < size && bytes[taken] == '\x1A' && raw != -1)
      error = write_all(raw, bytes + taken++, 1);
    if (error != 0) return error;
    bytes += taken;
    size -= taken;
  }
  return 0;
}

bool is_console(int handle, bool input) {
  unsigned info = 0, which = input ? standard_input : standard_output;
  return device_info(handle, 0x4400, info) && (info & device) != 0 &&
         (info & which) != 0;
}

bool is_file(int handle) {
  unsigned info = 0;
  return device_info(handle, 0x4400, info) && (info & device) == 0;
}

int open_raw_console() {
  unsigned ax = 0x3D01; // open for writing
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"("CON") : "memory");
  if (failed) return -1;
  int handle = static_cast<int>(ax & 0xFFFF);
  // Only the low byte is set, and only on a device.
  unsigned info = 0;
  if (!device_info(handle, 0x4400, info) || (info & device) == 0) return -1;
  info = (info & 0xFF) | raw_mode;
  return device_info(handle, 0x4401, info) ? handle : -1;
}

void dos_flush_keyboard() {
  unsigned ax = 0x0C00; // AL names no function to call after the flush
  asm volatile("int $0x21" : "+a"(ax) : : "cc", "memory");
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
