// The page: a terminal, the line discipline of a terminal in canonical mode
// over it, and the program, run in a fresh instance for every evaluation.
'use strict';

// The name a screen reader gives the terminal's input, in the page's language.
Terminal.strings.promptLabel = 'Entrada do terminal: escreva a resposta e prima Enter';

const term = new Terminal({
  convertEol: true, // the program ends its lines with a line feed alone
  cursorBlink: true,
  fontFamily: 'DejaVu Sans Mono, Menlo, Consolas, monospace',
  fontSize: fontSize(),
  scrollback: 1000,
  theme: { background: '#000000', foreground: '#e8eaed' },
});
const fit = new FitAddon.FitAddon();
term.loadAddon(fit);
const frame = document.getElementById('frame');
const box = document.getElementById('terminal');
term.open(box);
// Tab and Shift+Tab are the page's: they move the focus between the
// terminal and the controls, as everywhere else on the web.
term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');

// A phone held upright gets a smaller font, so that a line holds more.
function fontSize() {
  return innerWidth < 480 ? 13 : 16;
}

// Fits the terminal to its box again, its font chosen again for the
// window's width: on a resize and when a phone is turned. At most 100
// columns, a readable measure; the program lays out what follows to them.
function refit() {
  const size = fontSize();
  if (term.options.fontSize !== size) term.options.fontSize = size;
  frame.style.fontSize = `${size}px`; // the box's 100ch is 100 columns
  const wanted = fit.proposeDimensions();
  if (!wanted || !(wanted.cols > 0) || !(wanted.rows > 0)) return;
  const cols = Math.min(wanted.cols, 100);
  if (cols === term.cols && wanted.rows === term.rows) return;
  const recolumned = cols !== term.cols;
  term.resize(cols, wanted.rows);
  // What is shown is laid out again to the new columns, and the line being
  // typed put back after it.
  if (recolumned) term.write(rewritten(cols, wanted.rows) + (running ? input.line : ''));
}

// What the terminal shows, as text for a screen reader: a log, a live
// region that announces each addition. It gets the program's output, each
// line typed when Enter sends it, and the page's closing words; the program
// clearing its screen clears it too. (The terminal's own screen-reader mode
// would drop what a phone's keyboard types.)
const spoken = document.getElementById('spoken');
const outputText = new TextDecoder();

function say(text) {
  const rows = text.split('\n');
  rows.forEach((row, k) => {
    if (k > 0 || !spoken.lastElementChild) spoken.append(document.createElement('div'));
    if (row) spoken.lastElementChild.append(row);
  });
}

// The program's output as it reads: control sequences left out, those
// that clear the screen clearing the log.
function heard(bytes) {
  let text = outputText.decode(bytes, { stream: true }).replace(/\r/g, '');
  record(text);
  const clear = text.lastIndexOf('\x1b[2J');
  if (clear >= 0) {
    spoken.replaceChildren();
    text = text.slice(clear + 4);
  }
  say(text.replace(/\x1b\[[0-9;?]*[A-Za-z]/g, ''));
}

// Reverse wraparound: a backspace at the left margin goes back to the end
// of the row above, so that erasing works across a wrapped line.
const modes = '\x1b[?45h';

let running = null; // the run in progress, or null between runs
let program = null; // the program's compiled code, fetched once
let ran = false; // whether the terminal shows a run already

// What is typed: the line being edited, and the lines sent (UTF-8, each
// with its line feed) that the program has not read yet. An empty one is
// the end of input.
const input = { line: '', sent: [], wake: null };
const encoder = new TextEncoder();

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
// Between runs keys do nothing, so that an Enter typed too many does not
// take the report away; "Nova avaliação" starts another.
function typed(data) {
  if (!running) return;
  if (data.startsWith('\x1b')) return; // arrows and function keys edit nothing
  let echo = '';
  for (const c of data) {
    if (c === '\r' || c === '\n') { // Enter sends the line
      echo += '\r\n';
      say(`${input.line}\n`);
      record(`${input.line}\n`);
      send(input.line + '\n');
      input.line = '';
    } else if (c === '\x7f' || c === '\b') {
      echo += erase();
    } else if (c === '\x15') { // Ctrl-U erases the line
      while (input.line) echo += erase();
    } else if (c === '\x04') { // Ctrl-D sends the line as it is: if empty,
      say(input.line);
      record(input.line);
      send(input.line); // the end of input
      input.line = '';
    } else if (c === '\x03') { // Ctrl-C ends the run
      term.write(`${echo}^C\r\n`);
      record(`${input.line}^C\n`);
      finish(interrupted);
      return;
    } else if (c === '\t' || c >= ' ') {
      input.line += c;
      echo += c === '\t' ? ' ' : c;
    }
  }
  term.write(echo);
}
term.onData(typed);

// How a run ended, by the program's exit status, in plain words: 1 is an
// input that ended before any player was complete.
const endings = {
  0: 'A avaliação terminou.',
  1: 'A entrada terminou antes de um jogador completo.',
};
const interrupted = 'A avaliação foi interrompida.';

const controls = {
  again: document.getElementById('again'),
  restart: document.getElementById('restart'),
  close: document.getElementById('close'),
};
const failure = document.getElementById('failure');

// Shows the controls of a run in progress, or the one of the time between.
function showControls(during) {
  controls.again.hidden = during;
  controls.restart.hidden = !during;
  controls.close.hidden = !during;
}

// Says how the run ended, after an empty line (the program ends its last
// line, as for a shell's prompt), and offers another.
function finish(ending) {
  running = null;
  showControls(false);
  term.write(`\r\n${wrapRows(ending, term.cols).join('\r\n')}`);
  say(`\n${ending}`);
  record(`\n${ending}`);
}

// The program's compiled code, fetched and compiled once.
async function compiled() {
  const response = await fetch('hockey.wasm');
  if (!response.ok) throw new Error(`hockey.wasm: ${response.status} ${response.statusText}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

// The program could not be loaded: said on the page, the details in the
// browser's console.
function failed(error) {
  console.error('O programa não pôde ser carregado:', error);
  running = null;
  program = null;
  controls.again.hidden = controls.restart.hidden = controls.close.hidden = true;
  failure.textContent = 'Não foi possível carregar o programa. Recarregue a página.';
  failure.hidden = false;
}

// Runs the program afresh: its own instance, no input, what the terminal
// showed before scrolled up into its history, where it can still be read.
async function start() {
  const run = {};
  running = run;
  Object.assign(input, { line: '', sent: [], wake: null });
  showControls(true);
  if (ran) term.write('\r\n'.repeat(term.rows));
  ran = true;
  term.write(modes);
  program ??= compiled();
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
      hockeyWrite(bytes) {
        if (running !== run) return;
        term.write(bytes);
        heard(bytes);
      },
    });
    // Asyncify: main returns its status through the promise.
    const status = await instance.ccall('main', 'number', [], [],
      { async: true });
    if (running === run) finish(endings[status] ?? endings[0]);
  } catch (error) {
    if (running === run) failed(error);
  }
}

controls.again.addEventListener('click', () => {
  term.focus();
  if (!running) start();
});
// Ends the run in progress and starts another, as Ctrl-C and a new one.
controls.restart.addEventListener('click', () => {
  term.focus();
  if (running) finish(interrupted);
  start();
});
// The end of input, for a screen keyboard that has no Ctrl-D.
controls.close.addEventListener('click', () => {
  term.focus();
  typed('\x04');
});

// A service worker keeps the site's files, so that it loads and runs with
// no network. Its failure costs only that.
if ('serviceWorker' in navigator)
  navigator.serviceWorker.register('sw.js').catch((error) =>
    console.warn('Sem funcionamento fora de linha:', error));

refit();
new ResizeObserver(refit).observe(frame);
addEventListener('resize', refit);
term.focus();
start();
