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
// in[head, tail) is input not yet taken, and in[tail] is a zero byte: the
// scans of the usual short tokens stop there, as at any byte that ends the
// token, without a bound of their own, and tell the end of what is buffered
// by where they stopped.
char in[capacity + 1];
std::size_t head, tail;
char carry[4];       // an unfinished UTF-8 character, read after tail
std::size_t carried; // its bytes
std::size_t dropped; // bytes taken and moved out of the buffer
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

// Where a reader began: where answers are shown, the answer that a short
// reader takes starts there, after the one byte of white space that it may
// pass over. Kept here, not by the reader, so that the usual read keeps no
// more than it did.
std::size_t reader_from;

// A reader begins to take an answer.
inline void reader_begins() {
  answer_begun();
  reader_from = head;
}

// Whether a short reader took an answer since the reader began: it moves
// the front of the input only where it does.
bool short_reader_took() {
  return head != reader_from;
}

// Where answers are shown, the one that a short reader took. The usual
// read, where none is shown, returns before this, and keeps no more than it
// did without it; a number below zero comes here all the same, and is not
// shown either.
[[gnu::noinline]] Read show_short_answer() {
  if (!shows_answers) return Read::ok;
  answer_from = dropped + reader_from + is_space(in[reader_from]);
  show_rest_of_answer();
  return Read::ok;
}

// Reads more input after what is buffered; false once input has ended. The
// output goes out first: this is where the program waits for the keyboard.
bool refill() {
  if (ended) return false;
  // The answer being taken needs more than was read: what it looked at so
  // far goes on the screen before the port's echo of what follows.
  if (answer_from != none) show_answer_to(dropped + tail);
  dropped += head;
  std::memmove(in, in + head, tail - head);
  tail -= head;
  head = 0;
  std::memcpy(in + tail, carry, carried);
  flush_output();
  char *got = in + tail + carried;
  std::size_t fresh = read_port(got, capacity - tail - carried);
  if (open_port.echo && fresh > 0 && got[fresh - 1] == '\n') line_started();
  if (open_port.ctrl_z_ends_input && typed_end(got, fresh)) {
    fresh = 0;
    line_started(); // the console has echoed the line's end
  }
  ended = fresh == 0;
  if (open_port.input != Charset::utf8) {
    if (open_port.input == Charset::single_byte) translate(in + tail, fresh);
    tail += fresh;
    in[tail] = '\0';
    return !ended;
  }
  std::size_t size = carried + fresh, used;
  std::size_t made = utf8_to_cp850(in + tail, size, ended, &used);
  carried = size - used;
  std::memcpy(carry, in + tail + used, carried);
  tail += made;
  in[tail] = '\0';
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

// Up to 7 digits divided by a power of ten up to 10^7 is one correctly
// rounded binary32 operation on exact operands: the same result as strtof's.
// Both are exact floats: n < 10^7 < 2^24, and 10^k = 2^k·5^k with
// 5^k < 2^24. Where float arithmetic carries excess precision (x87, 32-bit
// x86), the quotient is rounded to 64 bits and then to 24; since
// 64 ≥ 2·24 + 2, that double rounding gives the correctly rounded quotient
// all the same.
const float power_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

// The digits from p on, added to n; returns where they end, at the latest
// at in[tail]. Past 9 of them n may wrap, and is not used.
inline const char *take_short_digits(const char *p, std::uint32_t &n) {
  for (unsigned d; (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p)
    n = n * 10 + d;
  return p;
}

// The front of the input past the usual white space before an answer, none
// or a blank or a line end; null where there is more. It may stand at
// in[tail], which no token begins with.
inline const char *past_usual_space(const char *p) {
  p += is_space(*p);
  return is_space(*p) ? nullptr : p;
}

// Whether the byte that ends a short number shows that it ends there: white
// space, the usual case, or anything but the end of what is buffered, which
// may be followed by more digits, or an exponent.
inline bool ends_number(const char *p) {
  return is_space(*p) || (p != in + tail && (*p | 0x20) != 'e');
}

// The usual answer, a number of at most 7 digits and no exponent that
// stands whole in the buffer after the usual white space, read in one pass
// over it: on success it is taken, and its value is in `value`. Anything
// else is left to the general reader.
inline bool read_short_real(float &value) {
  const char *p = past_usual_space(in + head);
  if (p == nullptr) return false;
  bool negative = false;
  if (*p < '0') { // the sign, if any, comes before every digit
    negative = *p == '-';
    p += *p == '+' || *p == '-';
  }
  std::uint32_t n = 0;
  const char *whole = p;
  p = take_short_digits(p, n);
  std::ptrdiff_t digits = p - whole, decimals = 0;
  if (is_point(*p)) {
    const char *fraction = ++p;
    p = take_short_digits(p, n);
    decimals = p - fraction;
    digits += decimals;
  }
  if (static_cast<std::size_t>(digits - 1) >= 7 || !ends_number(p))
    return false;
  // Below 10^7, n converts as a 32-bit integer, in one instruction.
  float magnitude =
      static_cast<float>(static_cast<std::int32_t>(n)) / power_of_ten[decimals];
  value = negative ? -magnitude : magnitude;
  head = p - in;
  return true;
}

// The usual word, shorter than `size` and whole in the buffer after the
// usual white space, taken into `field` with its zero byte; false, with
// nothing taken, for anything else, which the general reader takes.
inline bool read_short_word(char *field, std::size_t size) {
  const char *p = past_usual_space(in + head);
  if (p == nullptr) return false;
  const char *end = p;
  // The usual word ends at white space; a zero byte, at in[tail] or in it,
  // leaves it to the general reader.
  while (!is_space(*end) && *end != '\0') ++end;
  auto length = static_cast<std::size_t>(end - p);
  if (*end == '\0' || length == 0 || length >= size) return false;
  std::memcpy(field, p, length);
  field[length] = '\0';
  head = end - in;
  return true;
}

// Takes the short numbers below zero at the front of the buffer, as an
// operator refuses them over and over: a minus sign and up to 7 digits, one
// of them not zero, with white space after them. They need no value: such a
// number is below zero. Returns how many were taken.
std::size_t take_short_negatives() {
  std::size_t taken = 0;
  const char *p = in + head;
  for (;; ++taken) {
    const char *minus = p + is_space(*p);
    if (*minus != '-') break;
    const char *digits = minus + 1, *end = digits;
    unsigned any = 0;
    for (unsigned d; (d = static_cast<unsigned char>(*end) - '0') <= 9; ++end)
      any |= d;
    if (any == 0 || static_cast<std::size_t>(end - digits - 1) >= 7 ||
        !is_space(*end))
      break;
    p = end;
  }
  head = p - in;
  return taken;
}

// The usual integer, an optional sign and up to 4 decimal digits that do
// not begin with 0, after the usual white space and whole in the buffer;
// anything else is left to the general reader.
inline bool read_short_integer(std::int16_t &value) {
  const char *p = past_usual_space(in + head);
  if (p == nullptr) return false;
  bool negative = false;
  if (*p < '0') {
    negative = *p == '-';
    p += *p == '+' || *p == '-';
  }
  std::uint32_t n = 0;
  const char *digits = p;
  if (*p == '0') {
    // 0 alone, the usual answer: octal 0, unless an x or more digits follow.
    if ((p[1] | 0x20) == 'x' || is_digit(p[1])) return false;
    ++p;
  } else {
    p = take_short_digits(p, n);
  }
  if (p == digits || p - digits > 4 || p == in + tail) return false;
  value = static_cast<std::int16_t>(negative ? -static_cast<int>(n)
                                             : static_cast<int>(n));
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
  in[0] = '\0';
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
  reader_begins();
  if (read_short_word(field, size) && !shows_answers) return Read::ok;
  if (short_reader_took()) return show_short_answer();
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

namespace {

// Any real, after white space of any length, which may have to be read.
[[gnu::noinline]] Read read_any_real(float &value) {
  if (!skip_space()) return Read::end;
  begin_answer();
  Read r = read_short_real(value) ? Read::ok : read_long_real(value);
  end_answer();
  return r;
}

} // namespace

Read read_real(float &value) {
  reader_begins();
  if (read_short_real(value) && !shows_answers) return Read::ok;
  return short_reader_took() ? show_short_answer() : read_any_real(value);
}

namespace {

// What follows the short reader unless it read a number not below zero
// where no answer is shown: the answer it took shown, or any real read
// where it took none, and after a number below zero the question asked
// again and the next real read, until one is not below zero. Out of line,
// so that the usual answer costs no more than the short reader. Where
// answers are shown, each refused one is shown after its question, so that
// they are not taken many at once.
[[gnu::noinline]] Read read_not_below_zero_further(float &value,
                                                   const Text &question) {
  Read r = short_reader_took() ? show_short_answer() : read_any_real(value);
  while (r == Read::ok && value < 0.0f) {
    write_repeated(question, 1 + (shows_answers ? 0 : take_short_negatives()));
    r = read_real(value);
  }
  return r;
}

} // namespace

Read read_real_not_below_zero(float &value, const Text &question) {
  reader_begins();
  if (read_short_real(value) && !(value < 0.0f) && !shows_answers)
    return Read::ok;
  return read_not_below_zero_further(value, question);
}

Read read_integer(std::int16_t &value) {
  reader_begins();
  if (read_short_integer(value) && !shows_answers) return Read::ok;
  if (short_reader_took()) return show_short_answer();
  if (!skip_space()) return Read::end;
  begin_answer();
  Read r = take_integer(value);
  end_answer();
  return r;
}
