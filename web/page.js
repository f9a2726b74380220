// The page: a terminal, the line discipline of a terminal in canonical mode
// over it, and the program, run in a fresh instance for every evaluation.
'use strict';

const term = new Terminal({
  convertEol: true, // the program ends its lines with a line feed alone
  cursorBlink: true,
  fontFamily: 'DejaVu Sans Mono, Menlo, Consolas, monospace',
  fontSize: innerWidth < 480 ? 13 : 16,
  scrollback: 1000,
});
const fit = new FitAddon.FitAddon();
term.loadAddon(fit);
const box = document.getElementById('terminal');
term.open(box);
new ResizeObserver(() => fit.fit()).observe(box);
term.focus();

// Reverse wraparound: a backspace at the left margin goes back to the end
// of the row above, so that erasing works across a wrapped line.
const modes = '\x1b[?45h';

let running = null; // the run in progress, or null between runs
let program = null; // the program's compiled code, fetched once

// What is typed: the line being edited, and the lines sent (UTF-8, each
// with its line feed) that the program has not read yet. An empty one is
// the end of input.
const input = { line: '', sent: [], wake: null };
const encoder = new TextEncoder();
const graphemes = new Intl.Segmenter('pt', { granularity: 'grapheme' });

function send(text) {
  input.sent.push(encoder.encode(text));
  if (input.wake) input.wake();
}

// The program's read: at most `size` bytes of the first line sent, once
// there is one. The read of a run that was ended waits for ever.
async function read(size) {
  while (input.sent.length === 0)
    await new Promise((wake) => { input.wake = wake; });
  input.wake = null;
  const bytes = input.sent[0];
  if (bytes.length <= size) return input.sent.shift();
  input.sent[0] = bytes.subarray(size);
  return bytes.subarray(0, size);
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

// Takes the last whole character (a letter with its accents, an emoji)
// off the line; returns what takes it off the screen.
function erase() {
  let last = null;
  for (last of graphemes.segment(input.line));
  if (!last) return '';
  input.line = input.line.slice(0, last.index);
  let n = 0;
  for (const c of last.segment) n += width(c);
  return '\b'.repeat(n) + ' '.repeat(n) + '\b'.repeat(n);
}

// A key, or a pasted text, as a terminal in canonical mode takes it.
// Between runs, Enter starts a new evaluation.
function typed(data) {
  if (!running) {
    if (data === '\r') start();
    return;
  }
  if (data.startsWith('\x1b')) return; // arrows and function keys edit nothing
  let echo = '';
  for (const c of data) {
    if (c === '\r' || c === '\n') { // Enter sends the line
      echo += '\r\n';
      send(input.line + '\n');
      input.line = '';
    } else if (c === '\x7f' || c === '\b') {
      echo += erase();
    } else if (c === '\x15') { // Ctrl-U erases the line
      while (input.line) echo += erase();
    } else if (c === '\x04') { // Ctrl-D sends the line as it is: if empty,
      send(input.line); // the end of input
      input.line = '';
    } else if (c === '\x03') { // Ctrl-C ends the run
      term.write(`${echo}^C\r\n`);
      finish(130);
      return;
    } else if (c === '\t' || c >= ' ') {
      input.line += c;
      echo += c === '\t' ? ' ' : c;
    }
  }
  term.write(echo);
}
term.onData(typed);

const endings = {
  0: 'A avaliação terminou (estado de saída 0).',
  1: 'A avaliação terminou sem nenhum jogador completo (estado de saída 1).',
  130: 'A avaliação foi interrompida com Ctrl-C (estado de saída 130).',
};
const offer = document.getElementById('end');

// Says how the run ended, with its exit status, and offers another, after
// an empty line. The program ends its last line, as for a shell's prompt.
function finish(status) {
  running = null;
  const ending = endings[status] ||
    `A avaliação terminou (estado de saída ${status}).`;
  term.write(`\r\n${ending}\r\nPrima Enter para fazer uma nova avaliação.`,
    () => { offer.hidden = false; });
}

// Runs the program afresh: its own instance, a clear terminal, no input.
async function start() {
  const run = {};
  running = run;
  Object.assign(input, { line: '', sent: [], wake: null });
  offer.hidden = true;
  term.reset();
  term.write(modes);
  program ??= fetch('hockey.wasm')
    .then((response) => response.arrayBuffer())
    .then((bytes) => WebAssembly.compile(bytes));
  try {
    const code = await program;
    const instance = await Hockey({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(code, imports).then(done);
        return {};
      },
      hockeyRead: read,
      // The report is laid out to these, read again after every input.
      hockeyColumns: () => term.cols,
      hockeyWrite(bytes) { if (running === run) term.write(bytes); },
    });
    // Asyncify: main returns its status through the promise.
    const status = await instance.ccall('main', 'number', [], [],
      { async: true });
    if (running === run) finish(status);
  } catch (error) {
    if (running !== run) return;
    running = null;
    program = null;
    term.write(`\r\nO programa não pôde correr: ${error}\r\n` +
      'Prima Enter para tentar de novo.');
  }
}

document.getElementById('again').addEventListener('click', () => {
  term.focus();
  if (!running) start();
});
start();
