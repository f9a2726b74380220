// Random decimal forms of reals, as an operator or a file may hold them,
// for the sample tests of the readers and of the conversions under them.
#pragma once

#include <random>
#include <string>

// A decimal of 1 to 20 digits (one in eight of up to 200), a sign one time
// in four, a point anywhere or none, an exponent two times in three.
inline std::string random_decimal(std::mt19937_64 &random) {
  std::string s;
  if (random() % 4 == 0) s += random() % 2 ? '-' : '+';
  int digits = random() % 8 == 0 ? 1 + random() % 200 : 1 + random() % 20;
  int point = static_cast<int>(random() % (digits + 2)) - 1; // -1: no point
  for (int k = 0; k < digits; ++k) {
    if (k == point) s += '.';
    s += static_cast<char>('0' + random() % 10);
  }
  if (point == digits) s += '.';
  if (random() % 3 != 0) {
    s += random() % 2 ? 'e' : 'E';
    long e = static_cast<long>(random() % 110) - 65;
    if (e >= 0 && random() % 2) s += '+';
    s += std::to_string(e);
  }
  return s;
}
