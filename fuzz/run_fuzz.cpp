// A whole run driven from arbitrary input bytes, in memory: whatever the
// input, the run ends and leaves the roster sound.
#include "check.h"
#include "evaluation.h"
#include "memory_console.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Treats two NaNs as equal, since maior and the averages may be NaN and == would never match them.
bool same(float a, float b) {
  return std::isnan(a) ? std::isnan(b) : a == b;
}

std::size_t count(const std::string &text, const std::string &part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1))
    ++n;
  return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const unsigned config = data[0];
  const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
  // The low four bits give pieces of 1 to 16 bytes, and bit 0x40 pieces of up to 1 << 20.
  open_memory(text, (config & 0x40) ? 1 << 20 : 1 + (config & 15),
              {.utf8_input = (config & 0x80) != 0});
  const int status = run();
  const std::string &out = memory_output();
  const std::size_t reports = count(out, "A maior m\202dia \202 do ");
  // A run that ends with status 1 must leave x at -1 and have reported no best player.
  if (status == 1) {
    CHECK(x == -1);
    CHECK(reports == 0);
    return 0;
  }
  CHECK(status == 0);
  CHECK(x >= 0 && x < maximo);
  std::size_t best = 0;
  for (int k = 0; k <= x; ++k) {
    const joga &p = pessoa[k];
    for (float v : {p.idade, p.altura, p.peso, p.golos, p.pres, p.pen})
      CHECK(v >= 0.0f); // never below zero, never not-a-number
    // Unlike the fields above, factor may be negative; only NaN is ruled out.
    CHECK(!std::isnan(p.factor));
    // The search stays within nome, so a missing terminator fails the check instead of reading
    // past the array. The name must also have at least one byte.
    const char *end =
        static_cast<const char *>(std::memchr(p.nome, '\0', sizeof p.nome));
    CHECK(end != nullptr && end > p.nome);
    for (const char *c = p.nome; c < end; ++c) CHECK(!space(*c));
    if (same(media[k], maior)) ++best;
  }
  for (int k = 0; k <= x; ++k) // the best is the largest, or all are NaN
    CHECK(std::isnan(maior) ? std::isnan(media[k])
                            : std::isnan(media[k]) || media[k] <= maior);
  // Players who tie are each reported: averages of 40, 58.5 and 58.5 give best 2 and need two
  // reports.
  CHECK(reports == best && best >= 1);
  return 0;
}
