// The few C library functions the program and the compiler call, for a
// program that has no C library: memory and string functions, the standard
// streams for the answers to the command line, and the conversions of the
// console's readers and writer.
#include "bits.h"
#include "decimal.h"
#include "dos.h"
#include "fixed.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

// <cstring> is not included: its C++ overloads of memchr and the like
// differ from the C functions defined here.

extern "C" {

void *memcpy(void *to, const void *from, std::size_t n) {
  auto *t = static_cast<unsigned char *>(to);
  auto *f = static_cast<const unsigned char *>(from);
  while (n-- > 0) *t++ = *f++;
  return to;
}

void *memmove(void *to, const void *from, std::size_t n) {
  auto *t = static_cast<unsigned char *>(to);
  auto *f = static_cast<const unsigned char *>(from);
  if (t < f)
    while (n-- > 0) *t++ = *f++;
  else
    while (n-- > 0) t[n] = f[n];
  return to;
}

void *memset(void *to, int c, std::size_t n) {
  auto *t = static_cast<unsigned char *>(to);
  while (n-- > 0) *t++ = static_cast<unsigned char>(c);
  return to;
}

int memcmp(const void *a, const void *b, std::size_t n) {
  auto *p = static_cast<const unsigned char *>(a);
  auto *q = static_cast<const unsigned char *>(b);
  for (; n > 0; --n, ++p, ++q)
    if (*p != *q) return *p < *q ? -1 : 1;
  return 0;
}

void *memchr(const void *s, int c, std::size_t n) {
  auto *p = static_cast<const unsigned char *>(s);
  for (; n > 0; --n, ++p)
    if (*p == static_cast<unsigned char>(c))
      return const_cast<unsigned char *>(p);
  return nullptr;
}

std::size_t strlen(const char *s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

int strncmp(const char *a, const char *b, std::size_t n) {
  for (; n > 0; --n, ++a, ++b) {
    auto x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == '\0') return 0;
  }
  return 0;
}

int strcmp(const char *a, const char *b) {
  return strncmp(a, b, SIZE_MAX);
}

int error_number;
int *__errno_location() {
  return &error_number;
}

char *strerror(int error) {
  static char no_space[] = "No space left on device";
  static char io[] = "Input/output error";
  static char short_write[] = "Device took only part of it";
  static char unknown[] = "Unknown error";
  return error == ENOSPC         ? no_space
         : error == EIO          ? io
         : error == EDEVICESHORT ? short_write
                                 : unknown;
}

// The standard streams, each its handle, written at once. Only standard
// error is written through them: a wrong argument's message.
FILE standard[3];
FILE *stderr = &standard[2];

std::size_t fwrite(const void *bytes, std::size_t size, std::size_t count,
                   FILE *stream) {
  int handle = static_cast<int>(stream - standard);
  int error =
      write_lines(handle, static_cast<const char *>(bytes), size * count);
  if (error == 0) return count;
  errno = error;
  return 0;
}

int fputs(const char *text, FILE *stream) {
  std::size_t n = strlen(text);
  return n == 0 || fwrite(text, n, 1, stream) == 1 ? 0 : EOF;
}

int fputc(int c, FILE *stream) {
  char byte = static_cast<char>(c);
  return fwrite(&byte, 1, 1, stream) == 1 ? static_cast<unsigned char>(c) : EOF;
}

int fflush(FILE *) {
  return 0;
}

int setvbuf(FILE *, char *, int, std::size_t) {
  return 0;
}

// Only %s is converted: the command line's messages use nothing else.
int fprintf(FILE *stream, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int written = 0;
  for (const char *p = format; *p != '\0';) {
    const char *text = p;
    std::size_t n = 0;
    if (p[0] == '%' && p[1] == 's') {
      text = va_arg(arguments, const char *);
      n = strlen(text);
      p += 2;
    } else {
      while (p[n] != '\0' && !(p[n] == '%' && p[n + 1] == 's')) ++n;
      p += n;
    }
    if (n > 0 && fwrite(text, n, 1, stream) != 1) written = -1;
    if (written >= 0) written += static_cast<int>(n);
  }
  va_end(arguments);
  return written;
}

// Only "%.*f" is converted: the writer asks for nothing else.
int snprintf(char *text, std::size_t size, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int n = -1;
  if (strcmp(format, "%.*f") == 0) {
    int decimals = va_arg(arguments, int);
    n = format_fixed(text, size, va_arg(arguments, double), decimals);
  }
  va_end(arguments);
  return n;
}

float strtof(const char *text, char **end) {
  const char *stop;
  float value = decimal_to_float(text, &stop);
  if (end != nullptr) *end = const_cast<char *>(stop);
  return value;
}

double fabs(double value) {
  return double_of(bits_of(value) & ~(1ull << 63));
}
}
