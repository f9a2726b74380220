// The single-byte character sets that the platform can convert, as tables
// for the port.
#pragma once

#include "port.h"

// Fills `table` with the translation between code page 850 and the set the
// platform calls `codeset`, both ways; a character that one of the two sets
// lacks is marked untranslatable. False, and `table` untouched, when the
// platform cannot convert that set.
bool single_byte_table(const char *codeset, SingleByte &table);
