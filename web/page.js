// The page: a terminal, the line discipline of a terminal in canonical mode
// over it, and the program, run in a fresh instance for every evaluation.
'use strict';

// The name a screen reader gives the terminal's input, in the page's
// language, while a run takes answers and after it ended.
const inputLabel = 'Entrada do terminal: escreva a resposta e prima Enter';
const closedLabel = 'Entrada do terminal: a avaliação terminou; «Nova avaliação» começa outra';
Terminal.strings.promptLabel = inputLabel;

const term = new Terminal({
  convertEol: true, // the program ends its lines with a line feed alone
  fontFamily: 'DejaVu Sans Mono, Menlo, Consolas, monospace',
  fontSize: fontSize(),
  scrollback: 1000,
  theme: { background: '#000000', foreground: '#e8eaed' },
});
const fit = new FitAddon.FitAddon();
term.loadAddon(fit);
const frame = document.getElementById('frame');
const box = document.getElementById('terminal');
const asked = document.getElementById('asked');

// Puts the terminal on the page. Tab and Shift+Tab are the page's: they
// move the focus between the terminal and the controls, as everywhere
// else on the web. The input is described by the question it waits to
// answer.
function openTerminal() {
  term.open(box);
  term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
  term.textarea.setAttribute('aria-describedby', 'asked');
  term.onData(typed);
}

// A phone held upright gets a smaller font, so that a line holds more.
function fontSize() {
  return innerWidth < 480 ? 13 : 16;
}

// A window too low for the header above the terminal (a phone on its
// side): the terminal and its controls take the whole window, the header
// above them and the footer below, reached by scrolling.
const low = matchMedia('(max-height: 500px)');
const main = document.querySelector('main');
function showTerminal() {
  if (low.matches) main.scrollIntoView({ block: 'start' });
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
  if (recolumned) term.write(rewritten(cols, wanted.rows) + (running ? running.line : ''));
}

// ---- what a screen reader hears

// A log, a live region that announces each addition: one entry a line of
// the program's (a question with the answer it took, a paragraph of the
// report), whatever rows the terminal broke it into, and the page's
// closing words; each evaluation a section of its own, the last few kept.
// (The terminal's own screen-reader mode would drop what a phone's
// keyboard types, and speaks rows.)
const spoken = document.getElementById('spoken');
const log = { section: null, entry: null, count: 0 };
const sectionsKept = 10;

function newSection() {
  log.section = document.createElement('section');
  const heading = document.createElement('h2');
  heading.textContent = `Avaliação ${++log.count}`;
  log.section.append(heading);
  spoken.append(log.section);
  log.entry = null;
  while (spoken.children.length > sectionsKept) spoken.firstElementChild.remove();
}

// Text for the log: a line feed ends an entry, and an entry is made when
// text comes for it, so that empty lines make none.
function say(text) {
  text.split('\n').forEach((part, k) => {
    if (k > 0) log.entry = null;
    if (!part) return;
    if (!log.entry) {
      log.entry = document.createElement('p');
      log.section.append(log.entry);
    }
    log.entry.append(part);
  });
}

// The program's output as it reads. A line the layout broke ends with a
// carriage return for each blank the break left out, one more, and a line
// feed (the web port asks for that); the program's own lines end with the
// line feed alone. The blanks come back where the layout broke a line. The
// program's clearing of the screen ends a line of the log, and clears the
// transcript's screen; other control sequences are left out.
const outputText = new TextDecoder();
let broken = ''; // carriage returns that ended the last piece of output

function heard(bytes) {
  let text = broken + outputText.decode(bytes, { stream: true });
  broken = /\r*$/.exec(text)[0];
  text = text.slice(0, text.length - broken.length)
    .replace(/(\r+)\n/g, (_, returns) => ' '.repeat(returns.length - 1));
  record(text);
  say(text.replace(/\x1b\[H\x1b\[2J|\x1b\[2J/g, '\n').replace(/\x1b\[[0-9;?]*[A-Za-z]/g, ''));
}

// ---- the runs

// Reverse wraparound: a backspace at the left margin goes back to the end
// of the row above, so that erasing works across a wrapped line. The
// cursor is shown while a run takes answers, hidden once it ended.
const modes = '\x1b[?45h\x1b[?25h';
const cursorHidden = '\x1b[?25l';

let running = null; // the run in progress, or null between runs
let last = null; // the last run, ended or not
let program = null; // the program's compiled code, fetched once
let ran = false; // whether the terminal shows a run already

// A run's input, as a terminal's line discipline keeps it: the keys typed
// and not yet taken (`keys`, characters, and `closing` where "Fim da
// entrada" was pressed), the line being edited (`line`), what was handed
// to the program and not yet read (`given`, UTF-8), whether the input has
// ended, and the program's read while it waits for a line (`waiting`).
// Keys wait their turn, as in a PC's keyboard buffer: a line is taken, and
// echoed, only when the program reads, so that each answer typed ahead
// appears after the question it answers.
const closing = Symbol('the end of the input');

function newRun() {
  return {
    keys: [], line: '', given: null, ended: false, waiting: null,
    answered: false, // whether an answer was given: a run worth keeping
  };
}

const encoder = new TextEncoder();

// The program's read: at most `size` bytes of the next line, once the line
// discipline has one; nothing once the input has ended. The read of a run
// that was ended waits for ever.
async function read(run, size) {
  if (!run.given) {
    if (run.ended) return new Uint8Array(0);
    run.given = await new Promise((take) => {
      run.waiting = take;
      asked.textContent = log.entry ? log.entry.textContent : '';
      pump(run);
    });
  }
  const bytes = run.given;
  if (bytes.length <= size) run.given = null;
  else run.given = bytes.subarray(size);
  return bytes.subarray(0, size);
}

// Hands the program the line its read waits for; an empty one ends the
// input. It goes to the log and the transcript after its question.
function hand(run, text) {
  say(text);
  record(text);
  if (text.trim()) {
    run.answered = true;
    addEventListener('beforeunload', stay);
  }
  if (text === '') run.ended = true;
  const take = run.waiting;
  run.waiting = null;
  take(encoder.encode(text));
}

// Takes the last whole character (a letter with its accents, an emoji)
// off the line; returns what takes it off the screen.
function erase(run) {
  let lastOne = null;
  for (lastOne of graphemes(run.line));
  if (!lastOne) return '';
  run.line = run.line.slice(0, lastOne.index);
  let n = 0;
  for (const c of lastOne.segment) n += width(c);
  return '\b'.repeat(n) + ' '.repeat(n) + '\b'.repeat(n);
}

// While the program waits for a line, takes keys from the front of those
// typed, echoing them, until Enter or Ctrl-D hands a line over.
function pump(run) {
  let echo = '';
  while (run.waiting && run.keys.length) {
    const c = run.keys.shift();
    if (c === '\r' || c === '\n') { // Enter sends the line
      echo += '\r\n';
      term.write(echo);
      echo = '';
      hand(run, `${run.line}\n`);
      run.line = '';
    } else if (c === '\x7f' || c === '\b') {
      echo += erase(run);
    } else if (c === '\x15') { // Ctrl-U erases the line
      while (run.line) echo += erase(run);
    } else if (c === '\x04') { // Ctrl-D sends the line as it is: if empty,
      hand(run, run.line); //    the end of input
      run.line = '';
    } else if (c === closing) { // "Fim da entrada": the line, then the end
      const line = run.line;
      run.line = '';
      run.keys = [];
      if (line) hand(run, line);
      run.ended = true;
      if (run.waiting) hand(run, '');
    } else if (c === '\t' || c >= ' ') {
      run.line += c;
      echo += c === '\t' ? ' ' : c;
    }
  }
  term.write(echo);
}

// A key, or a pasted text, as a terminal in canonical mode takes it: it
// waits its turn behind those typed before, but Ctrl-C acts at once, and
// what was typed ahead of it is dropped. Between runs keys do nothing;
// "Nova avaliação" starts another.
function typed(data) {
  const run = running;
  if (!run) return;
  if (data.startsWith('\x1b')) return; // arrows and function keys edit nothing
  const stop = data.indexOf('\x03');
  run.keys.push(...(stop < 0 ? data : data.slice(0, stop)));
  pump(run);
  if (stop < 0 || running !== run) return;
  term.write('^C\r\n');
  say(`${run.line}^C\n`);
  record(`${run.line}^C\n`);
  finish(run, interrupted);
}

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

// The terminal takes answers, or says that it takes none.
function openInput(open) {
  term.textarea.disabled = !open;
  term.textarea.setAttribute('aria-label', open ? inputLabel : closedLabel);
}

// Asks before a reload or closing the tab throws a run's answers away.
function stay(event) {
  event.preventDefault();
  event.returnValue = '';
}

// Says how the run ended, after an empty line (the program ends its last
// line, as for a shell's prompt), and offers another: what was typed ahead
// and not read is dropped, the cursor hidden, the input closed and the
// focus on "Nova avaliação", once the key that ended the run is let go.
function finish(run, ending) {
  running = null;
  run.keys = [];
  removeEventListener('beforeunload', stay);
  showControls(false);
  term.write(`\r\n${wrapRows(ending, term.cols).join('\r\n')}${cursorHidden}`);
  say(`\n${ending}\n`);
  record(`\n${ending}`);
  asked.textContent = ending;
  openInput(false);
  if (keyHeld) addEventListener('keyup', () => controls.again.focus(), { once: true });
  else controls.again.focus();
}

let keyHeld = false;
addEventListener('keydown', () => { keyHeld = true; }, true);
addEventListener('keyup', () => { keyHeld = false; }, true);
addEventListener('blur', () => { keyHeld = false; }); // its keyup goes elsewhere

// The program's compiled code, fetched and compiled once.
async function compiled() {
  const response = await fetch('hockey.wasm');
  if (!response.ok) throw new Error(`hockey.wasm: ${response.status} ${response.statusText}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

// The program could not be loaded: said on the page, with a way to load
// it again; the terminal, which could do nothing, is hidden. The details
// go to the browser's console.
function failed(error) {
  console.error('O programa não pôde ser carregado:', error);
  running = null;
  program = null;
  removeEventListener('beforeunload', stay);
  controls.again.hidden = controls.restart.hidden = controls.close.hidden = true;
  frame.hidden = true;
  failure.hidden = false;
  document.getElementById('reload').focus();
}
document.getElementById('reload').addEventListener('click', () => location.reload());

// Runs the program afresh: its own instance, no input, what the terminal
// showed before scrolled up into its history, where it can still be read.
async function start() {
  const run = newRun();
  running = last = run;
  showControls(true);
  if (ran) term.write('\r\n'.repeat(term.rows));
  ran = true;
  term.write(modes);
  openInput(true);
  outputText.decode(); // nothing of the last run's output carries over
  broken = '';
  newSection();
  asked.textContent = '';
  term.focus();
  showTerminal();
  program ??= compiled();
  try {
    const code = await program;
    const instance = await Hockey({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(code, imports).then(done);
        return {};
      },
      hockeyRead: (size) => read(run, size),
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
    if (running === run) finish(run, endings[status] ?? endings[0]);
  } catch (error) {
    if (running === run) failed(error);
  }
}

// ---- the controls

// The page's own question before a run's answers are thrown away: a
// modal dialog, its focus on the answer that keeps them.
const dialog = document.getElementById('confirm');
let confirmed = null; // what a yes does

function confirmFirst(question, yes, action) {
  document.getElementById('confirm-text').textContent = question;
  document.getElementById('confirm-yes').textContent = yes;
  confirmed = action;
  dialog.returnValue = '';
  dialog.showModal();
}
dialog.addEventListener('close', () => {
  const action = confirmed;
  confirmed = null;
  if (dialog.returnValue === 'yes') action();
});

controls.again.addEventListener('click', () => {
  if (running) return;
  if (last?.answered) {
    confirmFirst('Começar uma nova avaliação? O relatório desta sobe para o histórico ' +
      'do terminal.', 'Nova avaliação', start);
  } else {
    start();
  }
});
// Ends the run in progress and starts another, as Ctrl-C and a new one.
controls.restart.addEventListener('click', () => {
  const restart = () => {
    if (running) finish(running, interrupted);
    start();
  };
  if (running?.answered) {
    confirmFirst('Recomeçar a avaliação? As respostas já dadas são descartadas.', 'Recomeçar',
      restart);
  } else {
    restart();
  }
});
// The end of input at once, for a screen keyboard that has no Ctrl-D: the
// line half typed is taken as it is, as Ctrl-D twice takes it.
controls.close.addEventListener('click', () => {
  const run = running;
  if (!run) return;
  term.focus();
  run.keys.push(closing);
  pump(run);
});

// A service worker keeps the site's files, so that it loads and runs with
// no network. Its failure costs only that.
if ('serviceWorker' in navigator)
  navigator.serviceWorker.register('sw.js').catch((error) =>
    console.warn('Sem funcionamento fora de linha:', error));

// The page starts in steps, each a task of its own, so that none holds a
// slow phone's page for long: the terminal put on the page, fitted, and
// the program started, its code fetched from the first.
const nextTask = () => new Promise((done) => setTimeout(done));
program = compiled();
program.catch(() => {}); // a failure is told when the first run waits for it
(async () => {
  await nextTask();
  openTerminal();
  await nextTask();
  refit();
  new ResizeObserver(refit).observe(frame);
  addEventListener('resize', refit);
  await nextTask();
  start();
})();
