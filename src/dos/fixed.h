// A double in fixed point, as the C library's "%.*f" writes it: the exact
// value rounded half to even to `decimals` places, a minus sign for every
// negative value and negative zero, "inf", "-inf", "nan" or "-nan" for the
// values that are no number.
#pragma once

#include <cstddef>

// The number of places taken at most.
constexpr int most_decimals = 40;

// Writes at most `size` bytes to `text`, a zero byte included where `size`
// is not 0; returns the length of the whole form, as snprintf does.
int format_fixed(char *text, std::size_t size, double value, int decimals);
