// Input: a fixed buffer over the input stream, and the readers that take
// words and numbers from its front. Nothing is ever held whole: a word, a
// number or a run of blanks of any length passes through in constant memory.
#include "console.h"
#include "cp850.h"
#include "open_port.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t capacity = buffer_size;
char in[capacity];
std::size_t head, tail; // in[head, tail) is input not yet taken
std::size_t carried;    // bytes of an unfinished UTF-8 character after tail
std::size_t dropped;    // bytes taken and moved out of the buffer
bool ended;
bool line_start; // the next byte read begins a line (typed_end)

// Where the port echoes each line as it reads it, and the output is laid
// out, an answer taken from input read before its question was echoed
// above that question: the readers show it after the question (positions
// count from the input's start, dropped + an index into in).
constexpr std::size_t none = ~std::size_t{0};
bool shows_answers;
std::size_t asked;       // the input read when the question was written
std::size_t answer_from; // where the answer being taken starts, or none
std::size_t shown_to;    // the readers have shown the input up to here

// White space: the blank, and tab to carriage return. A table, since every
// byte read is looked up in it.
constexpr auto blanks = [] {
  std::array<bool, 256> table{};
  table[' '] = true;
  for (int c = '\t'; c <= '\r'; ++c) table[c] = true;
  return table;
}();

bool is_space(int c) {
  return blanks[static_cast<unsigned char>(c)];
}
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
// A comma stands for the decimal point, as an operator may type it.
bool is_point(int c) {
  return c == '.' || c == ',';
}

// A single-byte set to code page 850, in place.
void translate(char *text, std::size_t size) {
  const char *to_cp850 = open_port.table->to_cp850;
  for (std::size_t k = 0; k < size; ++k)
    text[k] = to_cp850[static_cast<unsigned char>(text[k])];
}

// At a DOS or Windows console, whether what one read gave, `size` bytes of
// a line or its end, is Ctrl-Z typed at the start of a line, which ends the
// input: a line that begins with 1Ah, or a read of no bytes that is no
// failure, as FreeDOS gives it.
bool typed_end(const char *bytes, std::size_t size) {
  if (size == 0) return !input_has_failed();
  bool ends = line_start && bytes[0] == '\x1A';
  line_start = bytes[size - 1] == '\n';
  return ends;
}

// Shows the answer being taken up to `end` (a position), where it was
// read before its question: what was read after it, the port echoed. No
// byte is shown twice.
void show_answer_to(std::size_t end) {
  std::size_t from = answer_from > shown_to ? answer_from : shown_to;
  std::size_t to = end < asked ? end : asked;
  if (to <= from) return;
  show_answer(in + (from - dropped), to - from);
  shown_to = to;
}

// A reader has found where its answer starts, after the white space.
void begin_answer() {
  if (!shows_answers) return;
  answer_from = dropped + head;
}

// A reader has taken its answer, or refused it: what the port did not echo
// after the question is shown; the next question starts a line of its own.
// Out of line, so that a redirected read pays a test and no more.
[[gnu::noinline]] void show_rest_of_answer() {
  show_answer_to(dropped + head);
  answer_from = none;
}

void end_answer() {
  if (answer_from != none) show_rest_of_answer();
}

// Reads more input after what is buffered; false once input has ended. The
// output goes out first: this is where the program waits for the keyboard.
bool refill() {
  if (ended) return false;
  // The answer being taken needs more than was read: what it looked at so
  // far goes on the screen before the port's echo of what follows.
  if (answer_from != none) show_answer_to(dropped + tail);
  dropped += head;
  std::memmove(in, in + head, tail - head + carried);
  tail -= head;
  head = 0;
  flush_output();
  char *got = in + tail + carried;
  std::size_t fresh = read_port(got, capacity - tail - carried);
  if (open_port.echo && fresh > 0 && got[fresh - 1] == '\n') line_started();
  if (open_port.ctrl_z_ends_input && typed_end(got, fresh)) {
    fresh = 0;
    line_started(); // the console has echoed the line's end
  }
  if (open_port.input != Charset::utf8) {
    if (open_port.input == Charset::single_byte) translate(in + tail, fresh);
    tail += fresh;
    ended = fresh == 0;
    return !ended;
  }
  std::size_t size = carried + fresh, used;
  std::size_t made = utf8_to_cp850(in + tail, size, fresh == 0, &used);
  std::memmove(in + tail + made, in + tail + used, size - used);
  carried = size - used;
  tail += made;
  ended = fresh == 0;
  return made > 0 || !ended;
}

// The byte k places after the front of the input, or -1 past its end.
int peek(std::size_t k) {
  while (tail - head <= k)
    if (!refill()) return -1;
  return static_cast<unsigned char>(in[head + k]);
}

// Long words and long runs of blanks are scanned 64 bytes at a time: each
// lane of `spaces` is all ones where the byte is white space.
using Bytes = unsigned char __attribute__((vector_size(16)));

Bytes load(const char *p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Bytes spaces(Bytes v) {
  return reinterpret_cast<Bytes>(v == ' ') |
         reinterpret_cast<Bytes>(static_cast<Bytes>(v - '\t') < 5);
}

// Whether every lane is all ones (`of` true), or every lane all zeros.
bool uniform(Bytes lanes, bool of) {
  std::uint64_t half[2];
  std::memcpy(half, &lanes, sizeof half);
  std::uint64_t want = of ? ~0ULL : 0;
  return half[0] == want && half[1] == want;
}

// find() past the first 16 bytes: 64 bytes at a time, then one by one.
[[gnu::noinline]] const char *find_far(const char *p, const char *end,
                                       bool space) {
  for (; end - p >= 64; p += 64) {
    Bytes a = spaces(load(p)), b = spaces(load(p + 16));
    Bytes c = spaces(load(p + 32)), d = spaces(load(p + 48));
    if (!(space ? uniform(a | b | c | d, false) : uniform(a & b & c & d, true)))
      break;
  }
  while (p < end && is_space(static_cast<unsigned char>(*p)) != space) ++p;
  return p;
}

// The first byte at or after p, before end, that is white space (or with
// `space` false, that is not). Most runs are a byte or a few long: those
// are looked at one by one, in line in the caller.
inline const char *find(const char *p, const char *end, bool space) {
  const char *first = end - p > 16 ? p + 16 : end;
  for (; p < first; ++p)
    if (is_space(static_cast<unsigned char>(*p)) == space) return p;
  return p < end ? find_far(p, end, space) : p;
}

// Moves the front past white space; false if the input ends first.
bool skip_space() {
  for (;;) {
    head = find(in + head, in + tail, false) - in;
    if (head < tail) return true;
    if (!refill()) return false;
  }
}

// Moves the front past the bytes of a word in the buffer; returns how many.
std::size_t take_word_bytes() {
  std::size_t start = head;
  head = find(in + head, in + tail, true) - in;
  return head - start;
}

// A decimal number as its leading significant digits, whether any non-zero
// digit was dropped after them, and a power of ten: the value is
// 0.digits × 10^exponent.
// Where a number rounds to is decided by which side of a binary32 halfway
// point it lies on. Each such point is an odd k < 2^25 times 2^i, with
// -150 ≤ i ≤ 104: for i < 0 its significant digits are those of k·5^-i, at
// most 113; for i ≥ 0 it is an integer of at most 39 digits. So the first
// 113 digits and whether any later one is non-zero tell the side; 120 are
// kept for margin, and a sticky 1 after them stands for all that was dropped.
// The exponent saturates at 10^15: far beyond the 46 or so orders of
// magnitude past which every number is zero or infinite, and far from long
// long's limit even after the typed exponent, also saturated, is added.
struct Decimal {
  static constexpr int kept = 120;
  static constexpr long long huge = 1'000'000'000'000'000LL;
  char digits[kept];
  int count = 0;
  bool sticky = false;
  long long exponent = 0;
};

void take_digits(Decimal &d, bool whole_part) {
  for (int c; is_digit(c = peek(0)); ++head) {
    if (d.count == 0 && c == '0') {
      if (!whole_part && d.exponent > -Decimal::huge) --d.exponent;
      continue;
    }
    if (d.count < Decimal::kept)
      d.digits[d.count++] = static_cast<char>(c);
    else if (c != '0')
      d.sticky = true;
    if (whole_part && d.exponent < Decimal::huge) ++d.exponent;
  }
}

void take_exponent(Decimal &d, bool negative) {
  long long e = 0;
  for (int c; is_digit(c = peek(0)); ++head)
    if (e < Decimal::huge) e = e * 10 + (c - '0');
  d.exponent += negative ? -e : e;
}

// The C library's strtof rounds correctly; it is given the digits kept, a
// 1 for the sticky ones, and an exponent clamped far beyond binary32's range.
float convert(const Decimal &d) {
  if (d.count == 0) return 0.0f;
  char text[Decimal::kept + 16];
  char *p = text;
  *p++ = '.';
  std::memcpy(p, d.digits, d.count);
  p += d.count;
  if (d.sticky) *p++ = '1';
  long long e = d.exponent;
  e = e < -9999 ? -9999 : e > 9999 ? 9999 : e;
  *p++ = 'e';
  if (e < 0) *p++ = '-';
  char digits[8];
  int n = 0;
  for (long long m = e < 0 ? -e : e; n == 0 || m > 0; m /= 10)
    digits[n++] = static_cast<char>('0' + m % 10);
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
  return std::strtof(text, nullptr);
}

int digit_value(int c, int base) {
  int v = 99;
  if (is_digit(c))
    v = c - '0';
  else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
    v = (c | 0x20) - 'a' + 10;
  return v < base ? v : -1;
}

// Up to 7 digits divided by a power of ten up to 10^10 is one correctly
// rounded binary32 operation on exact operands: the same result as strtof's.
// Both are exact floats: n < 10^7 < 2^24, and 10^k = 2^k·5^k with
// 5^k < 2^24 up to k = 10 (5^11 is not). Where float arithmetic carries
// excess precision (x87, 32-bit x86), the quotient is rounded to 64 bits and
// then to 24; since 64 ≥ 2·24 + 2, that double rounding gives the correctly
// rounded quotient all the same.
const float power_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The digits from p on, added to n; returns where they end. `count` counts
// the significant ones: those from the first non-zero digit of n on. Past 7
// of them n may wrap, and is not used.
const char *take_short_digits(const char *p, const char *end, std::uint64_t &n,
                              int &count) {
  for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - '0') <= 9;
       ++p) {
    n = n * 10 + d;
    count += n != 0;
  }
  return p;
}

// The usual answer, a number of at most 7 significant digits and no
// exponent that stands whole in the buffer, read in one pass over it;
// anything else is left to the general reader.
bool read_short_real(float &value) {
  const char *p = in + head, *end = in + tail;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  std::uint64_t n = 0;
  int count = 0;
  const char *whole = p;
  p = take_short_digits(p, end, n, count);
  bool any = p != whole;
  std::ptrdiff_t decimals = 0;
  if (p < end && is_point(*p)) {
    const char *fraction = ++p;
    p = take_short_digits(p, end, n, count);
    decimals = p - fraction;
    any = any || decimals > 0;
  }
  if (!any || p == end || count > 7 || (*p | 0x20) == 'e' ||
      (n != 0 && decimals > 10))
    return false;
  // Below 10^7, n converts as a 32-bit integer, in one instruction.
  float magnitude = n == 0 ? 0.0f
                           : static_cast<float>(static_cast<std::int32_t>(n)) /
                                 power_of_ten[decimals];
  value = negative ? -magnitude : magnitude;
  head = p - in;
  return true;
}

// Any real, of any length, taken from the stream as it comes. Kept out of
// line so that read_real, which nearly always takes the short path, does not
// set up this function's frame, the 120-digit Decimal, on every call.
[[gnu::noinline]] Read read_long_real(float &value) {
  int c = peek(0);
  bool negative = c == '-';
  std::size_t k = c == '+' || c == '-';
  c = peek(k);
  if (!is_digit(c) && !(is_point(c) && is_digit(peek(k + 1))))
    return Read::refused;
  head += k;
  Decimal d;
  take_digits(d, true);
  if (is_point(peek(0))) {
    ++head;
    take_digits(d, false);
  }
  if ((peek(0) | 0x20) == 'e') {
    c = peek(1);
    k = c == '+' || c == '-' ? 2 : 1;
    if (is_digit(peek(k))) {
      head += k;
      take_exponent(d, c == '-');
    }
  }
  float magnitude = convert(d);
  value = negative ? -magnitude : magnitude;
  return Read::ok;
}

// An integer: decimal, octal after 0, hexadecimal after 0x.
Read take_integer(std::int16_t &value) {
  int c = peek(0);
  bool negative = c == '-';
  std::size_t k = c == '+' || c == '-';
  if (!is_digit(peek(k))) return Read::refused;
  int base = 10;
  if (peek(k) == '0') {
    base = 8;
    if ((peek(k + 1) | 0x20) == 'x' && digit_value(peek(k + 2), 16) >= 0) {
      base = 16;
      k += 2;
    }
  }
  head += k;
  long magnitude = 0; // saturates just above 32768: only "is it zero" matters
  for (int d; (d = digit_value(peek(0), base)) >= 0; ++head)
    if (magnitude <= 32768) magnitude = magnitude * base + d;
  long v = negative ? -magnitude : magnitude;
  value = static_cast<std::int16_t>(v < -32768  ? -32768
                                    : v > 32767 ? 32767
                                                : v);
  return Read::ok;
}

} // namespace

void reset_input() {
  head = tail = carried = dropped = 0;
  ended = false;
  line_start = true;
  shows_answers = open_port.echo && open_port.width > 0;
  asked = shown_to = 0;
  answer_from = none;
}

void read_ahead() {
  refill();
}

void question_asked() {
  asked = dropped + tail;
}

std::size_t input_taken() {
  return dropped + head;
}

Read read_word(char *field, std::size_t size) {
  answer_begun();
  if (!skip_space()) return Read::end;
  begin_answer();
  std::size_t n = 0;
  bool fits = true;
  do {
    std::size_t start = head, length = take_word_bytes();
    std::size_t room = size - 1 - n, keep = length < room ? length : room;
    std::memcpy(field + n, in + start, keep);
    n += keep;
    fits = fits && length <= room;
  } while (head == tail && refill());
  end_answer();
  field[n] = '\0';
  if (!fits || std::memchr(field, '\0', n) != nullptr) return Read::refused;
  return Read::ok;
}

void skip_word() {
  answer_begun();
  if (!skip_space()) return;
  begin_answer();
  do take_word_bytes();
  while (head == tail && refill());
  end_answer();
}

Read read_real(float &value) {
  answer_begun();
  if (!skip_space()) return Read::end;
  begin_answer();
  Read r = read_short_real(value) ? Read::ok : read_long_real(value);
  end_answer();
  return r;
}

Read read_integer(std::int16_t &value) {
  answer_begun();
  if (!skip_space()) return Read::end;
  begin_answer();
  Read r = take_integer(value);
  end_answer();
  return r;
}
