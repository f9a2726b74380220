// The layout of what is written: redirected output gets every text as it
// is; at a terminal the text is laid out to the screen's width, broken at
// blanks, and the question being asked is kept, so that it can be asked
// again after a stop. Everything goes out through the output buffer
// (output.h).
#include "console.h"
#include "open_port.h"
#include "output.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Redirected output, where nothing is laid out, in a set whose fixed texts
// are written as they are: code page 850 itself or UTF-8. There
// `straight_form` is the form of a fixed text that goes out, and the output
// buffer takes texts straight in (take_straight).
enum class Straight : unsigned char { no, cp850, utf8 };
Straight straight;
std::string_view Text::*straight_form = &Text::cp850;

// The terminal's line under the cursor, as far as the writer knows it, and
// the running text not yet shown on it. Columns are characters: one byte of
// code page 850 each, whatever the output's character set.
//
// The word being written is held until it is known where it goes: the
// next text may go on with it. The layout of a byte at a time holds it in
// `word`. The fast layout puts it in the output buffer where it goes if it
// fits, as most words do, and counts it in the column: the word is then
// open, the buffer's last bytes, with the blanks before it, after
// `open_at`. Only a word that turns out not to fit is looked for there, and
// moved.
struct Line {
  std::size_t width;      // the line's width: layout_width
  std::size_t column;     // characters before the cursor on its line
  std::size_t blanks;     // blanks after the last word shown, not yet shown
  char word[widest_line]; // the word held, in the layout of a byte at a time
  std::size_t size;       // the length of the word held
  std::size_t open_at;    // the open word and its blanks are after this
  bool open;              // the fast layout's word held is open
  bool glued; // the word's start is shown already: the rest follows it
};
Line line;

// Where the fast layout holds a word, the buffer holds code page 850, as
// the layout counts it, and has room for the word, which is never wider
// than a line, and for what follows it (make_room).
static_assert(!fast_layout || fast_utf8);
static_assert(!fast_layout || buffer_size >= 2 * widest_line + 2);

// Every text that the fast layout lays out may be read as far as `reach`
// past its end: a fixed text has as many zero bytes after it (text_reach),
// a number's digits as much room (write_ascii), and any other text goes to
// it through a copy with that room. A short piece of it then goes into the
// buffer, which has that room beyond its size, in one copy of `reach`
// bytes. The layout of a byte at a time reads no further than a text's end.
constexpr std::size_t reach = fast_layout ? ascii_reach : 0;
static_assert(text_reach >= reach);
[[gnu::always_inline]] inline void put_reaching(const char *text,
                                                std::size_t size) {
  if (fast_layout && size <= reach &&
      size <= buffer_size - output_buffer.used) {
    std::memcpy(output_buffer.bytes + output_buffer.used, text, reach);
    output_buffer.used += size;
    return;
  }
  put_text(text, size);
}

// The column is counted up to 2^30 and no further: every screen is
// narrower, and however long a line grows the count cannot overflow.
constexpr std::size_t far_right = std::size_t{1} << 30;

// Lines are laid out to the terminal's width, but to no more than the word
// buffer holds. A word longer than the buffer is shown in pieces, the first
// as soon as the buffer is full; that piece is then at least a line wide, so
// it goes where the whole word would have gone, to a line of its own, and
// the rest follows it.
std::size_t layout_width() {
  return line.width;
}

void advance(std::size_t characters) {
  line.column = characters < far_right - line.column ? line.column + characters
                                                     : far_right;
}

// The same, for characters known to fit on the line: nothing to bound.
void advance_fitting(std::size_t characters) {
  line.column += characters;
}

// Line ends, carriage returns and blanks are ASCII, the same bytes in every
// character set: they go into the output buffer as they are.
void new_line() {
  put_bytes("\n", 1);
  line.column = 0;
}

// A line broken by the layout, not by the program, where `left_out` blanks
// stood.
void wrap_line(std::size_t left_out) {
  if (open_port.wraps_marked)
    for (std::size_t k = 0; k <= left_out; ++k) put_bytes("\r", 1);
  new_line();
}

void put_blanks(std::size_t n) {
  static const char blanks[] = "                ";
  for (std::size_t k; n > 0; n -= k) {
    k = n < sizeof blanks - 1 ? n : sizeof blanks - 1;
    put_bytes(blanks, k);
  }
}

// Room at the buffer's end for `size` more bytes and the two that a line
// break may add before the open word: where there is none, what stands
// before the word goes out, and the word moves to the buffer's start.
void make_room(std::size_t size) {
  if (buffer_size - output_buffer.used >= size + 2) return;
  send_output_before(line.open ? line.open_at : output_buffer.used);
  line.open_at = 0;
}

// The open word and the blanks before it, as they stand in the buffer.
struct Open {
  std::size_t at, blanks, size;
};
Open open_word() {
  const char *bytes = output_buffer.bytes;
  std::size_t k = output_buffer.used;
  while (k > line.open_at && bytes[k - 1] != ' ') --k;
  std::size_t word = k;
  while (k > line.open_at && bytes[k - 1] == ' ') --k;
  return {k, word - k, output_buffer.used - word};
}

// The word held, with the blanks before it, does not fit where it stands:
// it goes to the next line, or, at a line's start, without its blanks, as
// place_word_bytes puts it.
void break_before_held() {
  if (!line.open) {
    if (line.column > 0) wrap_line(line.blanks);
    line.blanks = 0;
    return;
  }
  make_room(0);
  Open word = open_word();
  bool at_start = line.column == word.blanks + word.size;
  std::size_t breaks = at_start                 ? 0
                       : open_port.wraps_marked ? word.blanks + 2
                                                : 1;
  char *held = output_buffer.bytes + word.at;
  std::memmove(held + breaks, held + word.blanks, word.size);
  std::memset(held, '\r', breaks);
  if (breaks > 0) held[breaks - 1] = '\n';
  output_buffer.used = word.at + breaks + word.size;
  line.column = word.size;
  line.open = false;
}

// The fast layout's open word is shown where it stands: it is there
// already, where it fits. The screen's width changes only as input is read,
// after flush_output has shown what was held.
void place_held() {
  line.open = false;
}

// Shows the pending word with the blanks before it, on the next line where
// they would not fit on this one; a word wider than the screen stands on a
// line of its own. The blanks where a line breaks are not shown.
void place_word_bytes() {
  if (line.size == 0) return;
  if (!line.glued) {
    if (line.column > 0 &&
        line.column + line.blanks + line.size > layout_width()) {
      wrap_line(line.blanks);
      line.blanks = 0;
    } else if (line.column == 0 && line.blanks + line.size > layout_width()) {
      line.blanks = 0;
    }
    put_blanks(line.blanks);
    advance(line.blanks);
  }
  put_text(line.word, line.size);
  advance(line.size);
  line.blanks = 0;
  line.size = 0;
}

void place_word() {
  if constexpr (fast_layout)
    place_held();
  else
    place_word_bytes();
}

// Shows all that is pending before the output goes out: the word, and the
// blanks after it where they fit.
void show_pending() {
  place_word();
  line.glued = false;
  if (line.column + line.blanks <= layout_width()) {
    put_blanks(line.blanks);
    advance(line.blanks);
  }
  line.blanks = 0;
}

// A machine word of bytes, looked at at once: 8 of them where the machine's
// words are 64 bits, 4 where they are 32.
using Bytes = std::size_t;
constexpr Bytes each_byte = ~Bytes{0} / 0xFF; // 0x01 in every byte

// The bytes of text[0, sizeof(Bytes)), the first byte in the low bits
// whatever the processor's byte order.
Bytes bytes_at(const char *text) {
  Bytes w;
  std::memcpy(&w, text, sizeof w);
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof w == 8)
      w = static_cast<Bytes>(__builtin_bswap64(w));
    else
      w = static_cast<Bytes>(__builtin_bswap32(static_cast<std::uint32_t>(w)));
  }
  return w;
}

// The high bit of each byte of `w` that is zero; the lowest one set is
// exact, those above it may not be.
Bytes zero_bytes(Bytes w) {
  return (w - each_byte) & ~w & each_byte << 7;
}

// Where the word that starts at text[from] ends: at the first blank or line
// end, or at `size`. A machine word of bytes is looked at at once.
std::size_t word_end(const char *text, std::size_t from, std::size_t size) {
  constexpr Bytes blanks = each_byte * ' ', line_ends = each_byte * '\n';
  for (; size - from >= sizeof(Bytes); from += sizeof(Bytes)) {
    Bytes w = bytes_at(text + from);
    if (Bytes ends = zero_bytes(w ^ blanks) | zero_bytes(w ^ line_ends))
      return from + static_cast<std::size_t>(std::countr_zero(ends)) / 8;
  }
  while (from < size && text[from] != ' ' && text[from] != '\n') ++from;
  return from;
}

// Holds the start of a word that the next text may go on with, where it
// goes if it fits: in the buffer, after the blanks before it. As soon as it
// is too wide to fit where it stands it goes where it fits, and the rest of
// it follows it there.
void hold(const char *bytes, std::size_t size) {
  if (size == 0) return;
  if (!line.glued && line.column + line.blanks + size > layout_width()) {
    break_before_held();
    line.glued = true;
  }
  if (line.glued) {
    put_reaching(bytes, size);
    advance(size);
    return;
  }
  make_room(line.blanks + size);
  if (!line.open) line.open_at = output_buffer.used;
  put_blanks(line.blanks);
  put_reaching(bytes, size);
  advance_fitting(line.blanks + size);
  line.blanks = 0;
  line.open = true;
}

// Shows the bytes of the text from `from` to `to` as they stand.
void put_run(const char *text, std::size_t from, std::size_t to) {
  if (to > from) put_reaching(text + from, to - from);
}

// Running text from text[k] on, nothing held but blanks, a word at a time:
// a word goes where it fits, with the
// blanks before it, on the next line where it does not, alone on its line
// where it is wider than the screen. What fits goes out as it stands in the
// text, words and blanks together: the output differs from the text only
// where a line is broken or blanks are left out, at a break or before a line
// end. The blanks and the word at the text's end are held, since the next
// text may go on with them. Returns where the text's last line starts:
// after its last line end, if any.
[[gnu::noinline]] std::size_t lay_out_words(const char *text, std::size_t k,
                                            std::size_t size) {
  std::size_t last_line = 0;
  std::size_t run = k; // text[run, k) goes out as it stands
  while (k < size) {
    std::size_t blanks = k;
    while (k < size && text[k] == ' ') ++k;
    line.blanks += k - blanks;
    if (k < size && text[k] == '\n') {
      put_run(text, run, blanks); // blanks at the end of a line are not shown
      run = k++;
      line.column = line.blanks = 0;
      last_line = k;
      continue;
    }
    std::size_t word = k;
    k = word_end(text, k, size);
    if (k == size) { // the end of the text: the word and blanks held
      put_run(text, run, blanks);
      hold(text + word, k - word);
      return last_line;
    }
    std::size_t length = k - word;
    if (line.column + line.blanks + length > layout_width()) {
      put_run(text, run, blanks);
      if (line.column > 0) wrap_line(line.blanks);
      run = word;
    } else {
      // Blanks held from an earlier text stand before all of this one.
      put_blanks(line.blanks - (word - blanks));
      advance(line.blanks);
    }
    advance(length);
    line.blanks = 0;
  }
  put_run(text, run, k);
  return last_line;
}

// A text without a line end that fits whole on the line after what is
// shown, with nothing held but blanks: every word of it fits where it
// stands, so that it goes out as it is, in one piece, without a look at its
// words, but for the blanks at its end, which are held, and its last word,
// which is left open.
void lay_out_fitting(const char *text, std::size_t size) {
  std::size_t end = size; // after the last word
  while (end > 0 && text[end - 1] == ' ') --end;
  if (end == 0) { // blanks alone
    line.blanks += size;
    return;
  }
  make_room(line.blanks + end);
  line.open_at = output_buffer.used;
  put_blanks(line.blanks);
  put_reaching(text, end);
  advance_fitting(line.blanks + end);
  line.blanks = size - end;
  line.open = end == size;
}

// Running text a byte at a time, where the port has no room for the quick
// ways (fast_layout): the same layout, in less code.
std::size_t lay_out_bytes(const char *text, std::size_t size) {
  std::size_t last_line = 0;
  for (std::size_t k = 0; k < size; ++k) {
    char c = text[k];
    if (c == ' ' || c == '\n') {
      place_word_bytes();
      line.glued = false;
      if (c == ' ') {
        ++line.blanks;
      } else {
        line.blanks = 0; // blanks at the end of a line are not shown
        new_line();
        last_line = k + 1;
      }
      continue;
    }
    if (line.size == sizeof line.word) {
      place_word_bytes();
      line.glued = true;
    }
    line.word[line.size++] = c;
  }
  return last_line;
}

// Running text. The word held from the last text goes on to the first
// blank or line end, and is then shown; the rest, where it fits on the line
// whole, as most texts do, goes out in one piece; any other is laid out a
// word at a time. `lines` false tells a text known to hold no line end,
// which then fits by its width alone. Returns where the text's last line
// starts: after its last line end, if any.
std::size_t lay_out(const char *text, std::size_t size, bool lines = true) {
  if (!fast_layout) return lay_out_bytes(text, size);
  std::size_t k = 0;
  if (line.open || line.glued) {
    k = word_end(text, 0, size);
    if (k > 0) hold(text, k);
    if (k == size) return 0;
    place_word();
    line.glued = false;
  }
  std::size_t rest = size - k;
  if (line.column + line.blanks + rest <= layout_width() &&
      (!lines || std::memchr(text + k, '\n', rest) == nullptr)) {
    lay_out_fitting(text + k, rest);
    return 0;
  }
  return lay_out_words(text, k, size);
}

// The question on the screen: what the program has written since a reader
// last began, kept so that it can be asked again after a stop. A longer
// text than any question keeps its start.
constexpr std::size_t question_room = 256;
struct Question {
  char text[question_room + reach]; // with room to copy short texts
  std::size_t size;
};
Question question;

// A new question is kept from its start, and starts a line of its own. The
// cursor stands elsewhere when the answer to the last one was taken from
// what had been typed ahead, so that no echoed line end followed it.
void start_question() {
  answer_begun_since_question = false;
  question.size = 0;
  question_asked();
  if (line.column == 0 && line.size == 0) return;
  place_word();
  line.glued = false;
  line.blanks = 0;
  new_line();
}

// Keeps `text`, its last line from `last_line` on: a question is what
// follows the program's last line end, so that the greeting before the
// first one is not asked again.
void note_question(const char *text, std::size_t size, std::size_t last_line) {
  if (last_line > 0) question.size = 0;
  text += last_line;
  size -= last_line;
  std::size_t room = question_room - question.size;
  std::size_t n = size < room ? size : room;
  char *to = question.text + question.size;
  if (fast_layout && n <= reach)
    std::memcpy(to, text, reach); // the layout's texts reach that far
  else
    std::memcpy(to, text, n);
  question.size += n;
}

// Kept out of line so that write_text's usual path, one copy into the
// buffer, stays a few instructions with no frame of its own.
[[gnu::noinline]] void write_translated(const char *text, std::size_t size,
                                        bool lines = true) {
  if (open_port.width == 0) {
    put_text(text, size);
    return;
  }
  if (answer_begun_since_question) start_question();
  note_question(text, size, lay_out(text, size, lines));
}

// A text that may not be read past its end goes to the fast layout through
// a copy that may (put_reaching).
[[gnu::noinline]] void write_copied(std::string_view text) {
  constexpr std::size_t piece = 256;
  static char copy[piece + reach];
  std::size_t k = 0;
  do {
    std::size_t n = text.size() - k < piece ? text.size() - k : piece;
    std::memcpy(copy, text.data() + k, n);
    write_translated(copy, n);
    k += n;
  } while (k < text.size());
}

} // namespace

bool answer_begun_since_question;

void resize_layout() {
  const auto columns = static_cast<std::size_t>(open_port.width);
  line.width = columns < widest_line ? columns : widest_line;
}

void reset_layout() {
  resize_layout();
  line.column = line.blanks = line.size = 0;
  line.open = line.glued = false;
  question.size = 0;
  answer_begun_since_question = false;
  straight = open_port.width != 0                             ? Straight::no
             : open_port.output == Charset::cp850             ? Straight::cp850
             : open_port.output == Charset::utf8 && fast_utf8 ? Straight::utf8
                                                              : Straight::no;
  straight_form = straight == Straight::utf8 ? &Text::utf8 : &Text::cp850;
  output_buffer.straight_limit = straight == Straight::no ? 0 : buffer_size + 1;
  output_buffer.holds_cp850 = straight == Straight::no && fast_utf8;
}

// Every text, number and blank written goes through these.
void write_text(const Text &text) {
  std::string_view form = text.*straight_form;
  if (char *to = take_straight(form.size())) {
    std::memcpy(to, form.data(), form.size());
    return;
  }
  write_translated(text.cp850.data(), text.cp850.size(), may_end_lines(text));
}

void write_text(std::string_view text) {
  if (straight == Straight::cp850)
    if (char *to = take_straight(text.size())) {
      std::memcpy(to, text.data(), text.size());
      return;
    }
  if (!fast_layout || open_port.width == 0)
    return write_translated(text.data(), text.size());
  write_copied(text);
}

// The digits of a number are copied in one piece of ascii_reach bytes, for
// which the buffer has room beyond its size.
void write_ascii(const char *text, std::size_t size) {
  char *to = size <= ascii_reach ? take_straight(size) : nullptr;
  if (to == nullptr) return write_translated(text, size, false);
  std::memcpy(to, text, ascii_reach);
}

void write_repeated(const Text &text, std::size_t times) {
  if (straight == Straight::cp850)
    return put_repeated(text.cp850.data(), text.cp850.size(), times);
  if (straight == Straight::utf8)
    return put_repeated(text.utf8.data(), text.utf8.size(), times);
  for (; times > 0; --times) {
    answer_begun();
    write_translated(text.cp850.data(), text.cp850.size());
  }
}

// Redirected output holds nothing back, so that its one test is the width.
void flush_output() {
  if (open_port.width != 0) show_pending();
  send_output();
}

void line_started() {
  line.column = 0;
}

void end_line() {
  if (open_port.width == 0) return;
  show_pending();
  if (line.column > 0) new_line();
}

void start_paragraph() {
  end_line();
}

// Each control byte as ^ and its letter, as terminals echo them, so that
// none reaches the screen as a command; a character that code page 850
// lacks, read as a zero byte, as ?.
void show_answer(const char *bytes, std::size_t size) {
  constexpr std::size_t room = 128;
  char shown[room + reach]; // the layout may read past the text's end
  while (size > 0) {
    std::size_t n = 0;
    for (; size > 0 && n + 2 <= room; ++bytes, --size) {
      auto c = static_cast<unsigned char>(*bytes);
      if (c == 0) {
        shown[n++] = '?';
      } else if (c < 0x20 || c == 0x7F) {
        shown[n++] = '^';
        shown[n++] = static_cast<char>(c ^ 0x40);
      } else {
        shown[n++] = *bytes;
      }
    }
    lay_out(shown, n, false); // control bytes, line ends too, are shown as ^
  }
}

// Wherever the shell left the cursor, the question stands alone on its line.
void ask_again() {
  static const char erase_line[] = "\r\033[K";
  if (open_port.width == 0) return;
  put_text(erase_line, open_port.control_sequences ? sizeof erase_line - 1 : 1);
  line.column = line.blanks = line.size = 0;
  line.open = line.glued = false;
  lay_out(question.text, question.size);
  flush_output();
}

void clear_screen() {
  static const char home_and_erase[] = "\033[H\033[2J";
  if (open_port.clear) {
    // What was written goes to the screen first, then the screen is blanked.
    show_pending();
    send_output();
    open_port.clear();
    line.column = 0;
    return;
  }
  if (!open_port.control_sequences) return;
  show_pending();
  put_bytes(home_and_erase, sizeof home_and_erase - 1);
  line.column = 0;
}
