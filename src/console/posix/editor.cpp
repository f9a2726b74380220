// The line editor: keys in, lines out. Keys are taken from what the
// terminal has received only while the program waits for a line, and each
// is echoed as it is edited into the line; a key that erases takes its
// character off the line and off the screen. Control characters show as ^
// and their letter, as the terminal's own echo shows them, and a tab as a
// blank; a line holds at most 4,095 characters, as the terminal's own does.
#include "editor.h"

#include "terminal.h"

#include <cstring>
#include <initializer_list>

namespace {

std::size_t (*receive)(char *, std::size_t);
void (*write_echo)(const char *, std::size_t);
bool utf8; // a character is one UTF-8 sequence, else one byte

// Keys received from the terminal and not yet edited into a line.
char keys[1024];
std::size_t next_key, keys_held;
bool no_more_keys;

// The line being typed or, once entered, being handed over.
char line[4096];
std::size_t length, handed;
enum class Line { typing, entered, ended } state;

// The echo, written out before every wait for keys and every line handed
// over, so that a paste is echoed in a few writes.
char echo[256];
std::size_t echoed;

void send_echo() {
  if (echoed > 0) write_echo(echo, echoed);
  echoed = 0;
}

void put_echo(char c) {
  if (echoed == sizeof echo) send_echo();
  echo[echoed++] = c;
}

void put_echo(const char *bytes, std::size_t n) {
  while (n > 0) {
    if (echoed == sizeof echo) send_echo();
    std::size_t piece = sizeof echo - echoed < n ? sizeof echo - echoed : n;
    std::memcpy(echo + echoed, bytes, piece);
    echoed += piece;
    bytes += piece;
    n -= piece;
  }
}

bool is_control(unsigned char c) {
  return (c < 0x20 && c != '\t') || c == 0x7F;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

void show(unsigned char c) {
  if (is_control(c)) {
    put_echo('^');
    c ^= 0x40;
  }
  put_echo(c == '\t' ? ' ' : static_cast<char>(c));
}

// Takes the last character off the line, a whole UTF-8 sequence in UTF-8,
// and its columns off the screen.
void erase_character() {
  if (length == 0) return;
  std::size_t at = length - 1;
  if (utf8)
    while (at > 0 && length - at < 4 &&
           (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
      --at;
  int columns = is_control(static_cast<unsigned char>(line[at])) ? 2 : 1;
  length = at;
  for (; columns > 0; --columns)
    for (char c : {'\b', ' ', '\b'}) put_echo(c);
}

// Ctrl-W: the blanks before the cursor, then the word before them.
void erase_word() {
  while (length > 0 && is_blank(line[length - 1])) erase_character();
  while (length > 0 && !is_blank(line[length - 1])) erase_character();
}

// Edits `key` into the line. Backspace erases whichever of its two codes
// the terminal sends.
void edit(int key, const EditKeys &named) {
  if (key == '\n' || key == '\r') {
    line[length++] = '\n';
    put_echo('\n');
    state = Line::entered;
  } else if (key == named.end) {
    state = length > 0 ? Line::entered : Line::ended;
  } else if (key == named.erase || key == 0x7F || key == '\b') {
    erase_character();
  } else if (key == named.kill) {
    while (length > 0) erase_character();
  } else if (key == named.word_erase) {
    erase_word();
  } else if (length < sizeof line - 1) {
    line[length++] = static_cast<char>(key);
    show(static_cast<unsigned char>(key));
  }
}

// Whether `key` goes into the line and the echo as it is: no control
// character, nor one of the keys that edit.
bool is_printable(int key) {
  return key >= 0x20 && key != 0x7F;
}

bool is_plain(int key, const EditKeys &named) {
  return is_printable(key) && key != named.end && key != named.erase &&
         key != named.kill && key != named.word_erase;
}

// Whether every key that edits is a control character, as usual: a key is
// then plain by its code alone.
bool edit_keys_are_controls(const EditKeys &named) {
  for (int key : {named.end, named.erase, named.kill, named.word_erase})
    if (is_printable(key)) return false;
  return true;
}

// Edits the run of plain keys from keys[next_key] on into the line and the
// echo in one piece each, where a paste would cost an edit a key. Keys past
// the room on the line are dropped, as edit drops them.
void take_plain_keys(const EditKeys &named) {
  std::size_t end = next_key;
  if (edit_keys_are_controls(named))
    while (end < keys_held &&
           is_printable(static_cast<unsigned char>(keys[end])))
      ++end;
  else
    while (end < keys_held &&
           is_plain(static_cast<unsigned char>(keys[end]), named))
      ++end;
  std::size_t room = sizeof line - 1 - length;
  std::size_t n = end - next_key < room ? end - next_key : room;
  std::memcpy(line + length, keys + next_key, n);
  length += n;
  put_echo(keys + next_key, n);
  next_key = end;
}

} // namespace

void start_editing(std::size_t (*read_keys)(char *, std::size_t),
                   void (*write)(const char *, std::size_t), Charset input) {
  receive = read_keys;
  write_echo = write;
  utf8 = input == Charset::utf8;
}

std::size_t read_line(char *buffer, std::size_t size) {
  EditKeys named = edit_keys();
  while (state == Line::typing) {
    if (next_key < keys_held) {
      int key = static_cast<unsigned char>(keys[next_key]);
      if (is_plain(key, named)) {
        take_plain_keys(named);
      } else {
        ++next_key;
        edit(key, named);
      }
    } else if (no_more_keys) {
      state = length > 0 ? Line::entered : Line::ended;
    } else {
      send_echo();
      keys_held = receive(keys, sizeof keys);
      next_key = 0;
      no_more_keys = keys_held == 0;
      named = edit_keys(); // changed, perhaps, while the run was stopped
    }
  }
  send_echo();
  if (state == Line::ended) return 0;
  std::size_t n = length - handed < size ? length - handed : size;
  std::memcpy(buffer, line + handed, n);
  handed += n;
  if (handed == length) {
    length = handed = 0;
    state = Line::typing;
  }
  return n;
}

void show_line_again() {
  if (state != Line::typing) return;
  for (std::size_t k = 0; k < length; ++k)
    show(static_cast<unsigned char>(line[k]));
  send_echo();
}
