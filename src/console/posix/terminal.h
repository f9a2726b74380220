// The terminal at the POSIX port: at its input, set for the run and put
// back as found whenever the run stops or ends, by a signal too; at its
// output, the resizes and the continues that what is shown must follow;
// and the signals that a failed write would raise.
#pragma once

// Ignores SIGPIPE and SIGXFSZ for the run, so that a write to a reader that
// has gone, or past the limit on a file's size, fails with an error that
// the writer sees, rather than ending the run unseen.
void ignore_write_signals();

// A write found its reader gone. Unless the caller had SIGPIPE ignored, the
// run ends quietly by SIGPIPE, as it would have without ignoring it, the
// terminal put back first. Returns where the caller had it ignored: the
// failure is then a write error like any other.
void end_by_broken_pipe();

// What the run does with the terminal at its input.
enum class Keyboard {
  none,        // the input is no terminal
  as_found,    // the terminal edits the line, and is left as it is
  utf8_erase,  // the terminal edits the line, with IUTF8 set for the run
  own_editing, // ICANON and ECHO off: the program edits the line (editor.h)
};

// Whether the terminal at input lacks IUTF8, which its own line editing
// needs in order to erase a whole UTF-8 character.
bool lacks_utf8_erase();

// Takes the run's terminals: the one at input as `keyboard` says, catching
// the signals that stop, continue or end the run so that its settings are
// put back, and set again on continuing; at the output where `screen`, its
// resizes, and the continues in the foreground after which the question is
// asked again. A signal that the caller ignored stays ignored, and the
// signal mask is left as it was found. False where the terminal could not
// be set for own editing: its own editing is then left as it is.
bool watch_terminals(Keyboard keyboard, bool screen);

// The keys that edit a line, as the terminal's settings named them when the
// run last set it up: each a byte, or -1 where the setting is disabled.
struct EditKeys {
  int erase, kill, word_erase, end;
};
EditKeys edit_keys();

// Puts the terminal back for good, so that no handler sets it up again, and
// discards what was typed at it and not read, so that none of it reaches
// the shell.
void leave_terminal();

// Whether the terminal was resized since the last call.
bool was_resized();

// Whether the run was continued in the foreground since the last call.
bool was_continued();

// Waits until the terminal's input can be read, where the run follows its
// continues. False, at once or when the wait ends, where a signal came
// first: the run may have been continued since was_continued last said, and
// the caller looks again before it waits again. True once the input is
// ready, where nothing needs the wait, or where it failed (the read that
// follows tells why).
bool wait_for_keys();
