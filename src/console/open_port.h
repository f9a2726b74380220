// What the core's own files share: the port it is open on, the resets of
// what each keeps over it, and the readers' word to the layout.
#pragma once

#include "core.h"
#include "text.h"

// The port the console is open on; set by console_open, and its width by
// resize_output.
extern Port open_port;

// Reads input through the port, its start through a byte-order mark if the
// port says it may hold one.
std::size_t read_port(char *buffer, std::size_t size);

// Reads the input's first bufferful, and its mark, ahead of the readers, who
// take it from the buffer as they would have read it; nothing is written.
void read_ahead();

// Whether the input began with UTF-16's byte-order mark, and so was read no
// further than that.
bool input_in_utf16();

// Whether a read of the input failed (input_failed, core.h).
bool input_has_failed();

// Forget all that is kept over the port: the input still buffered; the
// output not yet written; the terminal's line and the question on it.
void reset_input();
void reset_output();
void reset_layout();

// Lays out what follows to the port's width, which has changed.
void resize_layout();

// Writes ASCII text without a line end, such as a number's digits: the same
// bytes in every character set, so that only the layout has anything to do
// with it, and never a line end to look for. The text may be read as far as
// ascii_reach past its end, so that a short one is copied in one piece.
constexpr std::size_t ascii_reach = 32;
void write_ascii(const char *text, std::size_t size);

// Writes `text` `times` times, as a reader that refuses answer after answer
// asks its question again after each.
void write_repeated(const Text &text, std::size_t times);

// A reader has begun to take an answer: what is written next asks a new
// question, which at a terminal starts a line of its own. Set by the
// readers, one store, and cleared by the layout.
extern bool answer_begun_since_question;
inline void answer_begun() {
  answer_begun_since_question = true;
}

// The terminal has echoed a line end that the readers took: its cursor is
// at the start of a line.
void line_started();

// The layout's word to the readers: a new question is being written, so
// that all the input read so far stands on the screen above it.
void question_asked();

// Where the port echoes each line as it is read, the readers show what no
// echo showed after its question: the bytes of an answer taken from input
// read before the question, as they were typed (code page 850, laid out
// like the program's text).
void show_answer(const char *bytes, std::size_t size);
