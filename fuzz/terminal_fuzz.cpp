// A whole run at a terminal, driven from arbitrary bytes: the console laid
// out to a width that changes between reads as resizes change it, output in
// code page 850, UTF-8 or a single-byte set, input typed (answers typed
// ahead shown after their questions, the question asked again after a stop)
// or redirected (with or without a byte-order mark, from a file or a pipe).
// Whatever the input, no line of the program's text is wider than the
// screen unless it is one word wider than the screen, and the dialogue is
// the redirected run's once the layout's line ends and blanks, the clear,
// the questions asked again and the answers shown are taken out.
//
// The input: a byte of choices, the first width (two bytes, with a console
// of DOS's or Windows' kind and a single-byte set), the size of each read, a
// count of resizes and two bytes for each (the width, its top bit a stop
// before the read), a count of repeats of the rest (so that the output
// outgrows the buffer), and the rest, the answers.
#include "charset.h"
#include "check.h"
#include "core.h"
#include "cp850.h"
#include "evaluation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the run is connected to, as the first byte chooses it.
struct Choices {
  Charset input, output;
  bool typed;        // the input is typed at the terminal, else redirected
  bool echo;         // typed input echoed as it is read: answers shown
  bool controls;     // the terminal takes control sequences
  bool wraps_marked; // the layout's breaks written with carriage returns
  bool file;         // redirected input is a file, read as the console opens
  // A console of DOS's or Windows' kind: it clears the screen itself, and
  // wraps as soon as a line's last column is written.
  bool console;
};

// The single-byte sets the runs may use, made once as the POSIX port makes
// them: by the core where it knows the set, else by the C library.
const SingleByte *table(unsigned which) {
  static SingleByte tables[4];
  static bool made[4], found[4];
  static const char *const names[4] = {"ISO-8859-1", "ISO-8859-15", "CP1252",
                                       "KOI8-R"};
  which &= 3;
  if (!made[which]) {
    found[which] = built_in_table(names[which], tables[which]) ||
                   single_byte_table(names[which], tables[which]);
    made[which] = true;
  }
  return found[which] ? &tables[which] : nullptr;
}

// The run's streams and what each read did.
struct Stream {
  std::string input;
  std::size_t offset = 0;
  std::size_t chunk = 1;
  bool line_reads = false;
  std::string output;
  // Resizes, one a read, the last repeated; each may come after a stop.
  std::vector<unsigned> resizes;
  std::size_t reads = 0;
  // Where the width changed in the output: (offset, width).
  std::vector<std::pair<std::size_t, int>> widths;
  // The output written again after a stop, and each echo of a typed line
  // that ended in a line end (the offset in the output where it stood).
  std::vector<std::pair<std::size_t, std::size_t>> asked_again;
  std::vector<std::size_t> echoed_line_ends;
  std::vector<std::size_t> cleared; // where the port cleared the screen
  std::string shown;                // the answers the readers had shown
  bool typed = false, echo = false, console = false;
};
Stream stream;

int width_of(unsigned resize) {
  int columns = 1 + static_cast<int>((resize & 0x7FFF) % 300);
  return stream.console ? width_before_wrap(columns) : columns;
}

std::size_t read_stream(char *buffer, std::size_t size) {
  Stream &s = stream;
  if (!s.resizes.empty()) {
    unsigned resize = s.resizes[std::min(s.reads, s.resizes.size() - 1)];
    if (s.typed && (resize & 0x8000) != 0) {
      std::size_t from = s.output.size();
      ask_again();
      s.asked_again.emplace_back(from, s.output.size());
    }
    resize_output(width_of(resize));
    s.widths.emplace_back(s.output.size(), width_of(resize));
  }
  ++s.reads;
  std::size_t n = std::min({size, s.chunk, s.input.size() - s.offset});
  const char *from = s.input.data() + s.offset;
  const void *end = s.line_reads ? std::memchr(from, '\n', n) : nullptr;
  if (end != nullptr) n = static_cast<const char *>(end) + 1 - from;
  std::memcpy(buffer, from, n);
  s.offset += n;
  if (s.echo && n > 0 && buffer[n - 1] == '\n')
    s.echoed_line_ends.push_back(s.output.size());
  return n;
}

} // namespace

// The layout's show_answer, wrapped by the linker (fuzz/CMakeLists.txt) so
// that the run knows which answers the readers had it show after their
// questions: each byte as the layout shows it, a control byte as ^ and its
// letter, a character that code page 850 lacks as ?.
extern "C" void __real__Z11show_answerPKcm(const char *bytes, std::size_t size);
extern "C" void __wrap__Z11show_answerPKcm(const char *bytes,
                                           std::size_t size) {
  for (std::size_t k = 0; k < size; ++k) {
    auto b = static_cast<unsigned char>(bytes[k]);
    if (b == 0) {
      stream.shown += '?';
    } else if (b < 0x20 || b == 0x7F) {
      stream.shown += '^';
      stream.shown += static_cast<char>(b ^ 0x40);
    } else {
      stream.shown += static_cast<char>(b);
    }
  }
  __real__Z11show_answerPKcm(bytes, size);
}

namespace {

void write_stream(const char *bytes, std::size_t size) {
  stream.output.append(bytes, size);
}

void clear_stream() {
  stream.cleared.push_back(stream.output.size());
}

// Runs the program on `input` through a port as `c` says, at a terminal
// of `width` columns or, with `width` 0, redirected; returns the output.
std::string run_on(const std::string &input, const Choices &c,
                   const SingleByte *single, int width, std::size_t chunk,
                   const std::vector<unsigned> &resizes, Charset output) {
  stream = Stream{};
  stream.console = c.console;
  stream.input = input;
  stream.chunk = chunk;
  stream.typed = width > 0 && c.typed;
  stream.echo = stream.typed && c.echo;
  stream.line_reads = stream.typed; // a terminal hands a line at most
  if (width > 0) stream.resizes = resizes;
  stream.widths.emplace_back(0, width);
  Port port{read_stream, write_stream};
  port.input = c.input;
  port.output = output;
  port.table = single;
  port.width = width;
  port.echo = stream.echo;
  port.control_sequences = width > 0 && c.controls;
  port.wraps_marked = width > 0 && c.wraps_marked;
  port.look_for_mark = !c.typed;
  port.input_is_file = !c.typed && c.file;
  if (c.console) port.clear = clear_stream;
  if (console_open(port)) {
    run();
    end_line();
  }
  flush_output();
  tell_input_fault();
  return stream.output;
}

// Code page 850 text in the output's character set, byte by byte.
std::string translated(const std::string &cp850, Charset output,
                       const SingleByte *single) {
  if (output == Charset::cp850) return cp850;
  std::string out;
  for (char c : cp850) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else if (output == Charset::utf8) {
      char character[3];
      out.append(character, cp850_to_utf8(b, character));
    } else {
      out += single->from_cp850[b - 0x80];
    }
  }
  return out;
}

const char clear[] = "\033[H\033[2J";
const char erase_line[] = "\033[K";

bool at(const std::string &text, std::size_t k, const char *part) {
  return text[k] == '\033' && text.compare(k, std::strlen(part), part) == 0;
}

// The width in effect at offset `k` of the output, for offsets that only
// grow.
struct Widths {
  std::size_t next = 0;
  int width = 0;
  int at(std::size_t k) {
    for (; next < stream.widths.size() && stream.widths[next].first <= k;
         ++next)
      width = stream.widths[next].second;
    return width;
  }
};

// Every line of the program's text, from a line end, a carriage return or
// a clear (or an echoed line end) to the next, is at most as wide as the
// widest screen it was written on, or is one word.
void check_widths(const std::string &out, Charset output) {
  std::size_t columns = 0, echo = 0;
  Widths widths;
  int widest = widths.at(0);
  bool blank = false;
  auto start_line = [&](std::size_t k) {
    columns = 0;
    blank = false;
    widest = widths.at(k);
  };
  std::size_t cleared = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    for (; echo < stream.echoed_line_ends.size() &&
           stream.echoed_line_ends[echo] == k;
         ++echo)
      start_line(k);
    for (; cleared < stream.cleared.size() && stream.cleared[cleared] == k;
         ++cleared)
      start_line(k);
    widest = std::max(widest, widths.at(k));
    if (at(out, k, clear)) {
      k += sizeof clear - 2;
      start_line(k + 1);
      continue;
    }
    if (at(out, k, erase_line)) {
      k += sizeof erase_line - 2;
      continue;
    }
    char c = out[k];
    if (c == '\n' || c == '\r') {
      start_line(k + 1);
      continue;
    }
    if (output == Charset::utf8 &&
        (static_cast<unsigned char>(c) & 0xC0) == 0x80)
      continue; // a character is counted at its first byte
    blank = blank || c == ' ';
    ++columns;
    if (columns > static_cast<std::size_t>(widest) && blank) {
      std::fprintf(stderr, "a line of %zu columns on a screen of %d, at %zu\n",
                   columns, widest, k);
      CHECK(false);
    }
  }
}

// The output without what only the layout adds: the questions asked again,
// the clears, the erases, the line ends and blanks.
std::string dialogue_of(const std::string &out, bool terminal) {
  std::string kept;
  std::size_t again = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (terminal && again < stream.asked_again.size() &&
        stream.asked_again[again].first == k) {
      k = stream.asked_again[again++].second - 1;
      continue;
    }
    if (at(out, k, clear)) {
      k += sizeof clear - 2;
      continue;
    }
    if (at(out, k, erase_line)) {
      k += sizeof erase_line - 2;
      continue;
    }
    if (out[k] != ' ' && out[k] != '\n' && out[k] != '\r') kept += out[k];
  }
  return kept;
}

// How much of the dialogue's bytes the whole of `input` would take if every
// byte of it were shown as an answer: in code page 850, as the readers take
// it, each control byte as ^ and its letter, a character the code page
// lacks as ?, blanks left out, in the output's character set.
std::size_t shown_size(std::string input, const Choices &c,
                       const SingleByte *single) {
  std::size_t size = input.size(), used = 0;
  if (c.input == Charset::utf8)
    size = utf8_to_cp850(input.data(), size, true, &used);
  std::size_t shown = 0;
  for (std::size_t k = 0; k < size; ++k) {
    auto b = static_cast<unsigned char>(input[k]);
    if (c.input == Charset::single_byte)
      b = static_cast<unsigned char>(single->to_cp850[b]);
    if (b == ' ' || (b >= '\t' && b <= '\r')) continue;
    char character[3];
    if (b == 0)
      shown += 1;
    else if (b < 0x20 || b == 0x7F)
      shown += 2;
    else if (b >= 0x80 && c.output == Charset::utf8)
      shown += cp850_to_utf8(b, character);
    else
      shown += 1;
  }
  return shown;
}

// Whether `part` is `whole` with characters left out.
bool within(const std::string &part, const std::string &whole) {
  std::size_t k = 0;
  for (char c : whole)
    if (k < part.size() && part[k] == c) ++k;
  return k == part.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  if (size < 5) return 0;
  const unsigned choice = data[0];
  static const Charset sets[4] = {Charset::cp850, Charset::utf8,
                                  Charset::single_byte, Charset::utf8};
  Choices c{};
  c.input = sets[choice & 3];
  c.output = sets[(choice >> 2) & 3];
  c.typed = (choice & 0x10) != 0;
  c.echo = (choice & 0x20) != 0;
  c.controls = (choice & 0x40) != 0;
  c.wraps_marked = (choice & 0x80) != 0;
  c.file = (choice & 0x20) != 0; // redirected: never echoed
  c.console = (data[2] & 0x40) != 0;
  stream.console = c.console;
  const int width = width_of(data[1] | (data[2] & 0x3F) << 8);
  const SingleByte *single = table(data[2] >> 7 | (data[3] >> 6 & 2));
  const std::size_t chunk =
      (data[3] & 0x3F) == 0 ? buffer_size : data[3] & 0x3F;
  if ((c.input == Charset::single_byte || c.output == Charset::single_byte) &&
      single == nullptr)
    return 0;
  std::size_t k = 4;
  std::vector<unsigned> resizes;
  for (std::size_t n = data[k++] & 15; n > 0 && k + 1 < size; --n, k += 2)
    resizes.push_back(data[k] | data[k + 1] << 8);
  if (k >= size) return 0;
  const std::size_t repeats = 1 + (data[k++] & 15);
  std::string input;
  for (std::size_t r = 0; r < repeats; ++r)
    input.append(reinterpret_cast<const char *>(data) + k, size - k);

  const std::string redirected =
      run_on(input, c, single, 0, buffer_size, resizes, Charset::cp850);
  // Redirected in the output's character set: the same bytes, translated.
  CHECK(run_on(input, c, single, 0, buffer_size, resizes, c.output) ==
        translated(redirected, c.output, single));
  const std::string shown =
      run_on(input, c, single, width, chunk, resizes, c.output);
  check_widths(shown, c.output);
  const std::string expected =
      dialogue_of(translated(redirected, c.output, single), false);
  const std::string got = dialogue_of(shown, true);
  if (stream.echo) {
    // The answers shown after their questions come in beside the dialogue,
    // all of them and nothing else, no byte of the input shown twice.
    const std::string answers =
        dialogue_of(translated(stream.shown, c.output, single), false);
    CHECK(within(expected, got));
    CHECK(within(answers, got));
    CHECK(got.size() == expected.size() + answers.size());
    CHECK(answers.size() <= shown_size(input, c, single));
  } else {
    CHECK(got == expected);
  }
  return 0;
}
