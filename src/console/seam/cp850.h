// Code page 850, the program's character set, and its way to and from UTF-8.
#pragma once

#include "port.h"
#include "text.h" // cp850_upper, cp850_to_utf8

#include <cstddef>

// The byte that stands in the input for a character that code page 850
// cannot hold, or for bytes that are not UTF-8. A zero byte is never white
// space, never part of a number and never accepted in a name.
constexpr char unmappable = '\0';

// Translates UTF-8 in `text` to code page 850 in place and returns the new
// length. An incomplete sequence at the end is left untranslated unless
// `final`; `*used` tells how many bytes were translated.
std::size_t utf8_to_cp850(char *text, std::size_t size, bool final,
                          std::size_t *used);

// The UTF-16 unit of a code page 850 byte, for consoles that take UTF-16.
char16_t cp850_to_utf16(unsigned char byte);

// The code page 850 byte of a UTF-16 unit, or `unmappable` where the code
// page has no such character (each half of a surrogate pair included).
char utf16_to_cp850(char16_t unit);

// Fills `table` for a single-byte set that holds code page 850's Portuguese
// letters and that the core knows by itself, whatever the platform can
// convert: ISO-8859-1 (Latin-1), ISO-8859-15 (Latin-9) and Windows-1252, by
// any spelling of these names. False, and `table` untouched, for any other.
bool built_in_table(const char *codeset, SingleByte &table);
