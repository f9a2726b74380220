// What the terminal has shown, kept as the lines that were written rather
// than as the rows they took: when the terminal's columns change, the page
// writes it again, each line broken at its blanks to the new width, where
// the terminal would cut the words at the new margin.
'use strict';

// The whole characters of a text (a letter with its accents, an emoji):
// the segmenter is made when first needed, its making being slow to
// hold up the page's start.
let segmenter = null;
function graphemes(text) {
  segmenter ??= new Intl.Segmenter('pt', { granularity: 'grapheme' });
  return segmenter.segment(text);
}

// Columns that a character takes, as the terminal counts them (its default
// tables, Unicode 6): none for a combining mark or a zero-width character,
// two for a wide East Asian one, one for the rest, emoji included.
function width(character) {
  const c = character.codePointAt(0);
  const within = (ranges) => ranges.some(([a, b]) => c >= a && c <= b);
  if (within([[0x300, 0x36f], [0x1ab0, 0x1aff], [0x1dc0, 0x1dff],
    [0x200b, 0x200f], [0x20d0, 0x20ff], [0xfe00, 0xfe0f],
    [0xfe20, 0xfe2f]])) return 0;
  if (within([[0x1100, 0x115f], [0x2329, 0x232a], [0x2e80, 0x303e],
    [0x3040, 0xa4cf], [0xac00, 0xd7a3], [0xf900, 0xfaff], [0xfe10, 0xfe19],
    [0xfe30, 0xfe6f], [0xff00, 0xff60], [0xffe0, 0xffe6],
    [0x20000, 0x2fffd], [0x30000, 0x3fffd]])) return 2;
  return 1;
}

function columnsOf(text) {
  let n = 0;
  for (const c of text) n += width(c);
  return n;
}

// A line cut into rows of at most `cols` columns at its blanks, the blank
// where it is cut left out; a word wider than a row is cut at the margin.
// Blanks at the line's start and end, and runs of them, are kept.
function wrapRows(line, cols) {
  const rows = [];
  let row = null;
  for (let word of line.split(' ')) {
    if (row !== null && columnsOf(row) + 1 + columnsOf(word) <= cols) {
      row += ` ${word}`;
      continue;
    }
    if (row !== null) rows.push(row);
    while (columnsOf(word) > cols) { // a word wider than a row
      let head = '';
      for (const { segment } of graphemes(word)) {
        if (columnsOf(head + segment) > cols) break;
        head += segment;
      }
      rows.push(head);
      word = word.slice(head.length);
    }
    row = word;
  }
  rows.push(row);
  return rows;
}

// The lines written, the last the one the cursor is on, and where the
// screen was cleared (`cleared`).
const cleared = Symbol('the screen was cleared');
const kept = 2000; // lines, past the terminal's scrollback of 1000 rows
const transcript = [''];

// Takes in text as it is written to the terminal: line feeds, and the
// clearing of the screen; other control sequences are left out.
function record(text) {
  const parts = text.replace(/\r/g, '').split(/\x1b\[H\x1b\[2J|\x1b\[2J/);
  parts.forEach((part, k) => {
    if (k > 0) transcript.push(cleared, '');
    const lines = part.replace(/\x1b\[[0-9;?]*[A-Za-z]/g, '').split('\n');
    transcript[transcript.length - 1] += lines[0];
    transcript.push(...lines.slice(1));
  });
  if (transcript.length > kept) transcript.splice(0, transcript.length - kept);
}

// What writes the whole transcript again on an emptied terminal of `cols`
// columns and `rows` rows: every line laid out to the columns, what came
// before a clearing scrolled up into the history. The last line is left
// open, the cursor after it.
function rewritten(cols, rows) {
  let out = '\x1b[H\x1b[2J\x1b[3J';
  let follows = false; // whether a line was written just before
  transcript.forEach((entry, k) => {
    if (entry === cleared) {
      if (k > 1 || transcript[0] !== '') out += `${'\r\n'.repeat(rows)}\x1b[H\x1b[2J`;
      follows = false;
      return;
    }
    if (follows) out += '\r\n';
    out += wrapRows(entry, cols).join('\r\n');
    follows = true;
  });
  return out;
}
