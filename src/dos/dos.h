// The DOS and BIOS services the DOS edition uses, by software interrupt.
// Handles: 0 standard input, 1 standard output, 2 standard error.
#pragma once

#include <cstddef>
#include <cstdint>

// int 21h, AH=3Fh: reads at most `size` bytes; how many, or -1 on an error.
int dos_read(int handle, char *buffer, unsigned size);

// int 21h, AH=40h: writes `size` bytes as they are; how many DOS wrote (a
// full disk writes fewer), or -1 when DOS refused the write.
int dos_write(int handle, const char *bytes, unsigned size);

// The error number of a write that a character device completed short,
// reporting no error: no disk is full. This runtime's own, beyond errno's.
constexpr int EDEVICESHORT = 0x1000;

// Writes `size` bytes with every line feed made carriage return and line
// feed; where `raw` is a handle (not -1), each 1Ah byte goes out through it
// instead. Returns 0, or the error number of a write that DOS completed
// short (ENOSPC to a file, EDEVICESHORT to a device) or refused (EIO).
int write_lines(int handle, const char *bytes, std::size_t size, int raw = -1);

// int 21h, AX=4400h: whether the handle is the console: a character device
// that is the standard input (`input`) or the standard output.
bool is_console(int handle, bool input);

// int 21h, AX=4400h: whether the handle is a file, not a device.
bool is_file(int handle);

// int 21h, AH=3Dh then AX=4401h: the console opened for writing by a handle
// of the program's own, in raw mode, in which DOS writes every byte as it
// is (in cooked mode it stops at 1Ah). A handle of its own leaves the
// standard handles as they were found: DOS keeps the mode in a device entry
// that they share with each other and with the shell. DOS closes it when
// the program ends, however it ends. Returns the handle, or -1.
int open_raw_console();

// int 21h, AX=0C00h: empties the keyboard's buffer, the keys typed ahead.
void dos_flush_keyboard();

// int 21h, AH=4Ch: ends the program with `status`.
[[noreturn]] void dos_exit(int status);

// The text screen as the BIOS keeps it.
struct Screen {
  std::uint8_t mode;    // the video mode
  std::uint8_t columns; // characters a row
  std::uint8_t page;    // the page shown
};

// int 10h, AH=0Fh.
Screen bios_screen();

// int 10h, AH=00h: sets the video mode.
void bios_set_mode(std::uint8_t mode);

// int 10h, AH=08h: the attribute under the cursor on `page`.
std::uint8_t bios_attribute(std::uint8_t page);

// int 10h, AX=1003h, BL=0: the attribute's top bit is a bright background,
// not blinking.
void bios_blink_off();

// The rows of the screen: the BIOS data area's count (0040:0084, rows less
// one, kept by EGA and later), or 25 where it holds none.
int bios_rows();

// int 10h, AH=06h then AH=02h: blanks rows 0 to rows - 1 and columns 0 to
// columns - 1 in `attribute`, then puts the cursor of `page` at 0,0.
void bios_clear(std::uint8_t attribute, int rows, int columns,
                std::uint8_t page);
