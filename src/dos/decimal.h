// Decimal text to binary32, as the C library's strtof does it for decimal
// numbers: correctly rounded, to nearest with ties to even; beyond the
// largest float an infinity, below the smallest subnormal zero.
#pragma once

// Reads an optional sign, digits with at most one point (a digit at least)
// and an optional exponent (e or E, an optional sign, digits) from the
// start of `text`, no blanks before them; sets `*end` past what was read, to
// `text` when no number stands there (and then returns 0).
float decimal_to_float(const char *text, const char **end);
