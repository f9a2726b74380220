// The site in headless Chromium. Answers are typed line by line, and the
// screen after each run is compared with what the native program shows,
// given the same answers, on a pseudo-terminal as wide as the page's; the
// report's layout is checked at a desktop's and a phone's width, and after
// a resize, and no request may leave the site.
//
//   node web/test/browser.js BUILD_WEB NATIVE_HOCKEY
//
// BUILD_WEB holds the site (target `site`) and the npm packages; the native
// program gives the expected reports. Screenshots go to BUILD_WEB/screenshots.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync, spawnSync } = require('child_process');
const {
  check, same, runChecks, serve, launch, viewports, namePrompt, open, screen, drawn,
  waitForText, endings, wordWrap, runEnd, again, cols, typeLine, ctrl, typeAnswers, roster,
  heard, banner, questions, contPrompt, dialogueLines,
} = require('./common');

const [buildDir, nativeProgram] = process.argv.slice(2).map((p) => path.resolve(p));
const siteDir = path.join(buildDir, 'site');
const shotDir = path.join(buildDir, 'screenshots');

// ---- the native program, in code page 850 as the C library has it

// The character of each byte from 0x80 up, by iconv: a table of its own,
// not the program's, so the two check each other.
const upper = [...execFileSync('iconv', ['-f', 'CP850', '-t', 'UTF-8'], {
  input: Buffer.from(Array.from({ length: 128 }, (_, k) => 0x80 + k)),
}).toString('utf8')];

const decode = (bytes) =>
  [...bytes].map((b) => (b < 0x80 ? String.fromCharCode(b) : upper[b - 0x80])).join('');

// A character that code page 850 lacks becomes a zero byte, which the
// program refuses in a name as it refuses such a character typed at a
// terminal.
const encode = (text) => Buffer.from([...text].map((c) => {
  const k = upper.indexOf(c);
  return c.codePointAt(0) < 0x80 ? c.codePointAt(0) : k < 0 ? 0 : 0x80 + k;
}));

const graphemes = new Intl.Segmenter('pt', { granularity: 'grapheme' });

// A typed line with its Backspaces ('\b') applied: each erases the whole
// character before it.
function edited(line) {
  let kept = [];
  for (const { segment } of graphemes.segment(line)) {
    if (segment === '\b') kept.pop();
    else kept.push(segment);
  }
  return kept.join('');
}

// The native program with its input and output redirected: what it writes
// is its texts alone, without the answers and without clearing the screen,
// and nothing laid out. Its input ends where the page's would at a Ctrl-D,
// and where the page's run needs no more.
function runNative(lines) {
  const text = lines.map((line) => `${edited(line)}\n`).join('');
  const run = spawnSync(nativeProgram, [], { input: encode(text) });
  return { status: run.status, output: decode(run.stdout) };
}

// The native program at a terminal of `columns` columns, a pseudo-terminal
// in UTF-8 (web/test/on_pty.py), typed the same lines and Ctrl-D: what the
// terminal shows, which the program lays out to its width.
function runOnPty(lines, endByCtrlD, columns) {
  const keys = lines.map((line) => `${edited(line)}\n`).join('') +
    (endByCtrlD ? '\x04' : '');
  const run = spawnSync('python3', [path.join(__dirname, 'on_pty.py'),
    String(columns), nativeProgram], { input: keys, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`on_pty.py: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

// ---- what the page shows

// The rows a terminal of `cols` columns shows for `text`: every line cut
// into rows of `cols` characters (each character here takes one column).
function wrap(text, cols) {
  const rows = [];
  for (const line of text.split('\n')) {
    const chars = [...line];
    do rows.push(chars.splice(0, cols).join('').trimEnd()); while (chars.length);
  }
  return rows;
}

// The report in the native program's redirected output: all after its
// last question.
function reportIn(output) {
  return output.slice(output.indexOf('A maior média é do ', output.lastIndexOf(contPrompt)));
}

// The screen after a run: what the native program showed on its terminal
// after it last cleared it, its line ends as they are, then the page's word
// on how the run ended, after an empty line.
function screenAfter(onPty, status, cols) {
  const clear = '\x1b[H\x1b[2J';
  const shown = onPty.output.slice(onPty.output.lastIndexOf(clear) + clear.length)
    .replace(/\r\n/g, '\n');
  return [...shown.split('\n').map((row) => row.trimEnd()),
    ...wordWrap(endings[status], cols)];
}

// Which rows of the screen the terminal continued from the row above: a line
// longer than the screen, cut where the margin fell.
async function wrappedRows(page) {
  return page.evaluate(() => {
    const buffer = term.buffer.active;
    const rows = [];
    for (let k = 0; k < term.rows; k++)
      if (buffer.getLine(buffer.viewportY + k)?.isWrapped) rows.push(k);
    return rows;
  });
}

// ---- the cases: answers as typed, compared with the native program

const answers = (text) => text.split(' ');
const rui = 'Rui 25 180 75 10 20 8 1';

const cases = [
  // In each pair the first player's score, evaluated in extended precision,
  // rounds to the second's, so both are best; rounded once from double or
  // quadruple precision it does not, and one of them alone would be shown.
  { name: 'extended precision makes a tie (quad rounds below)',
    lines: answers('A 15 169 97 32 1 176 6.989 0 B 0 0 0 805.1328125 0 0 1 1') },
  { name: 'extended precision makes a tie (quad rounds above)',
    lines: answers('C 27 188 56 59 12 64 3.98 0 D 0 0 0 433.0239868164 0 0 1 1') },
  { name: 'extended precision keeps the side of a halfway point',
    lines: answers('A 0 0 0 1 5.9604644775390625e-08 ' +
      '3.4694469519536141888238489627838134765625e-18 1048576 1') },
  { name: 'ties are all reported in entry order',
    lines: answers(`${rui} 0 Ana 1 0 0 0 0 0 1 0 Eva 25 180 75 10 20 8 1 1`) },
  { name: 'accented names, Backspace over ã and over an emoji',
    lines: ['Joã\bao', ...answers('25 180 75 10 20 8 1 0 João 25 180 75 10 20 8 1 0'),
      'Inês😀\b', ...answers('25 180 75 10 20 8 1 1')] },
  { name: 'a negative value is asked for again',
    lines: answers('Rui -25 25 180 -1 75 10 20 -8 8 1 1') },
  // The continue answer shares the factor's line: while a comma is no
  // decimal point, the continue question takes the factor's ",5" and stops
  // the entry, and a line typed after it would be left over.
  { name: 'a decimal comma', lines: [...answers('Rui 25 180,5 75 10 20 8'), '1,5 1'] },
  { name: 'a name with a character that code page 850 lacks is asked for again',
    lines: ['€uro', 'Zé😀', ...answers(`${rui.replace('Rui', 'Ana')} 1`)] },
  { name: 'Ctrl-D at the first prompt ends the run with status 1',
    lines: [], endByCtrlD: true },
  { name: 'Ctrl-D at the second name reports the first player',
    lines: answers(`${rui} 0`), endByCtrlD: true },
  { name: 'the full roster of 24, pasted at once', lines: roster(), pasted: true },
];

// The report as the page lays it out, on `rows` of its screen: every row
// fits (none continued by the terminal past its margin), the words are the
// native program's, whole and in order, every report starts a row, and the
// run ends its last line, an empty row before the page's word.
async function layoutChecks(page, name, rows, report) {
  const end = rows.findIndex((row) => row.startsWith(endings[0]));
  const shown = rows.slice(0, end);
  const faults = [];
  const wrapped = (await wrappedRows(page)).filter((k) => k < end);
  if (wrapped.length) faults.push(`rows ${wrapped} continue the row above`);
  const opening = 'A maior média';
  // Redirected, the reports follow each other with nothing between.
  const words = (text) => text.split(/\s+/).filter(Boolean);
  if (JSON.stringify(words(shown.join(' '))) !==
    JSON.stringify(words(report.replaceAll(opening, ` ${opening}`))))
    faults.push('the words are not the report\'s, whole and in order');
  const reports = report.split(opening).length - 1;
  if (reports === 0 || shown.filter((r) => r.startsWith(opening)).length !== reports ||
    shown.join('\n').split(opening).length - 1 !== reports)
    faults.push(`not every one of the ${reports} reports starts a row`);
  if (!(end >= 2 && shown[end - 1] === '' && shown[end - 2] !== ''))
    faults.push('the run does not end its last line');
  check(`${name}: layout`, faults.length === 0,
    `  ${faults.join('\n  ')}\n  screen:\n    ${rows.join('\n    ')}`);
}

// Runs a case; its first `typed` lines, if any, were typed already.
async function runCase(page, c, label) {
  let status;
  try {
    await typeAnswers(page, c.lines.slice(c.typed || 0), c.endByCtrlD, c.pasted);
    status = await runEnd(page);
  } catch (error) {
    check(`${label}: ${c.name}: the run ends`, false, `  ${error.message}`);
    throw error;
  }
  const native = runNative(c.lines);
  same(`${label}: ${c.name}: exit status`, status, native.status);
  const width = await cols(page);
  const rows = await screen(page);
  same(`${label}: ${c.name}: screen`, rows,
    screenAfter(runOnPty(c.lines, c.endByCtrlD, width), native.status, width));
  if (native.status === 0)
    await layoutChecks(page, `${label}: ${c.name}`, rows, reportIn(native.output));
}

// A run whose page is resized before the last answer: the report is laid
// out to the terminal's width when it appears.
async function resizedRun(page, viewport, label) {
  const c = cases.find((k) => k.name.startsWith('ties'));
  const before = await cols(page);
  await typeAnswers(page, c.lines.slice(0, -1));
  await page.setViewport(viewport);
  await page.waitForFunction((n) => term.cols !== n, { timeout: 20000 }, before);
  await runCase(page, { ...c, name: `${c.name}, ${label}`, typed: c.lines.length - 1 },
    'resized');
  await page.screenshot({ path: path.join(shotDir, 'resized-report.png') });
}

// ---- answers typed ahead

// The rows of the run in progress, from the last that starts with the
// banner, and which of them the terminal continued from the row above;
// each row whole too, its blanks at the margin kept.
const runRows = (page) => page.evaluate((first) => {
  const buffer = term.buffer.active;
  const rows = [];
  for (let k = 0; k < buffer.length; k++) {
    const line = buffer.getLine(k);
    const text = line.translateToString(true);
    if (text.startsWith(first)) rows.length = 0;
    rows.push({ text, whole: line.translateToString(false), wrapped: line.isWrapped });
  }
  while (rows.length && !rows[rows.length - 1].text) rows.pop();
  return rows;
}, 'Vamos fazer');

// The rows as lines: a row that the terminal continued on the next joined
// to it, with the columns where the margin cut it.
function joinedRows(rows) {
  const lines = [];
  for (const row of rows) {
    const last = lines[lines.length - 1];
    if (row.wrapped && last) {
      last.text = last.whole + row.text;
      last.cuts.push(last.whole.length);
      last.whole += row.whole;
    } else {
      lines.push({ text: row.text, whole: row.whole, cuts: [] });
    }
  }
  return lines;
}

// Whether the margin cut `line` only after the question it begins with:
// in the line the terminal echoed, which is the operator's.
function cutAfterItsQuestion(line) {
  const question = line.text.match(/^(Digite [^:]*:|Se quiseres[^:]*:) ?/);
  return line.cuts.every((at) => question && at >= question[0].length);
}

// Answers pasted at once, as from a spreadsheet, all but the last: each
// line is shown when the program reads it, after its question, and where
// one line answers several questions, the program writes each later one
// with the answer it took. Every question then stands on its row (or the
// rows the layout gave it) followed by that answer, no row is cut inside a
// word, the log holds each question with its answer as one entry (`shown`,
// the rows of the dialogue), and the report is the native program's.
async function pastedRun(page, label, shot, c, shown) {
  await typeAnswers(page, c.lines.slice(0, -1), false, true);
  await page.waitForFunction((n) =>
    document.querySelectorAll('#spoken section:last-child p').length === n, { timeout: 20000 },
  shown.length);
  await drawn(page);
  const lines = joinedRows(await runRows(page));
  const text = lines.map((l) => l.text);
  const words = (all) => all.join(' ').split(/\s+/).filter(Boolean);
  const name = `${label}: ${c.name}`;
  same(`${name}, every question is followed by the answer it took`, words(text),
    words(shown));
  same(`${name}, no row holds more than one question`,
    text.filter((r) => (r.match(/Digite|Se quiseres/g) || []).length > 1), []);
  same(`${name}, no row is cut at the margin but in the operator's echo`,
    lines.filter((l) => !cutAfterItsQuestion(l)).map((l) => l.text), []);
  same(`${name}, the log has one entry a question with its answer`,
    await heard(page), shown);
  await page.screenshot({ path: path.join(shotDir, shot) });
  await runCase(page, { ...c, typed: c.lines.length - 1 }, label);
}

// A column, an answer a line.
async function pastedColumn(page, label, shot) {
  const c = { name: 'a pasted column of two players', pasted: true,
    lines: answers('João 25 180 75 10 20 8 1 0 Ana 30 170 60 5 15 4 1,5 1') };
  await pastedRun(page, label, shot, c, [...dialogueLines(c.lines.slice(0, -1)), contPrompt]);
}

// A player a line: the name's question shows the whole line as it was
// pasted, and each question after it the answer it took from that line.
async function pastedLines(page, label, shot) {
  const players = ['João 25 180 75 10 20 8 1 0', 'Ana 30 170 60 5 15 4 1,5'];
  const c = { name: 'two players pasted a line each', pasted: true, lines: [...players, '1'] };
  const shown = [banner];
  players.forEach((line, k) => {
    const numbers = line.split(' ').slice(1);
    shown.push(`Digite o nome do ${k + 1}º jogador: ${line}`);
    numbers.forEach((n, q) => shown.push([...questions, contPrompt][q] + n));
  });
  await pastedRun(page, label, shot, c, [...shown, contPrompt]);
}

// ---- the line discipline, seen on the screen while a run goes on

async function midRunChecks(page, label, shot) {
  // Backspace goes back across the margin to the row above, and Ctrl-U
  // takes the whole line off.
  const across = 'x'.repeat(await cols(page) - [...namePrompt].length + 3);
  await typeLine(page, `${across}\b\b\b\b\b`);
  const fromPrompt = async () => {
    await drawn(page);
    const rows = await screen(page);
    return rows.slice(rows.findIndex((r) => r.startsWith(namePrompt.trimEnd())));
  };
  same(`${label}: Backspace goes back to the row above`, await fromPrompt(),
    [namePrompt + across.slice(5)]);
  await ctrl(page, 'KeyU');
  same(`${label}: Ctrl-U erases the line`, await fromPrompt(), [namePrompt.trimEnd()]);
  // The echo, and Backspace erasing a whole emoji, a wide character and ã.
  await typeLine(page, 'Joã日😀');
  await drawn(page);
  same(`${label}: the name is echoed`, (await screen(page)).pop(), `${namePrompt}Joã日😀`);
  await typeLine(page, '\b\b');
  await drawn(page);
  same(`${label}: Backspace takes the emoji and 日 off the screen`, (await screen(page)).pop(),
    `${namePrompt}Joã`);
  await typeLine(page, '\bao');
  await drawn(page);
  same(`${label}: Backspace takes ã off the screen`, (await screen(page)).pop(),
    `${namePrompt}Joao`);
  await page.keyboard.press('Enter');
  await waitForText(page, 'Digite a idade do jogador:');
  await typeLine(page, '-25');
  await page.keyboard.press('Enter');
  await waitForText(page, 'Digite a idade do jogador:', 2);
  same(`${label}: a negative age is asked for again`, (await screen(page)).slice(-2),
    ['Digite a idade do jogador:-25', 'Digite a idade do jogador:']);
  // Ctrl-C ends the run at once, whatever was typed.
  await typeLine(page, '25 180');
  if (shot) {
    await drawn(page);
    await page.screenshot({ path: path.join(shotDir, shot) });
  }
  await ctrl(page, 'KeyC');
  const status = await runEnd(page);
  same(`${label}: Ctrl-C ends the run with status 130`, status, 130);
  same(`${label}: Ctrl-C is echoed, the end is said`, (await screen(page)).slice(-3).join('\n'),
    [...wrap('Digite a idade do jogador:25 180^C', await cols(page)), '',
      ...wordWrap(endings[130], await cols(page))].slice(-3).join('\n'));
}

// The site's files, and the total size of each kind of copy: the files
// as they are, their gzip copies and their brotli ones.
function siteSize() {
  const total = { raw: 0, gz: 0, br: 0 };
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(file);
      else total[/\.(gz|br)$/.test(file) ? file.slice(-2) : 'raw'] += fs.statSync(file).size;
    }
  };
  walk(siteDir);
  return total;
}

// Beside every file of the site its gzip and its brotli copy, each giving
// the file back.
function compressedCopies() {
  const faults = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(file);
      else if (!/\.(gz|br)$/.test(file)) {
        const bytes = fs.readFileSync(file);
        for (const [suffix, unpack] of [['.gz', zlib.gunzipSync], ['.br', zlib.brotliDecompressSync]])
          if (!fs.existsSync(file + suffix) || !unpack(fs.readFileSync(file + suffix)).equals(bytes))
            faults.push(path.relative(siteDir, file) + suffix);
      }
    }
  };
  walk(siteDir);
  return faults;
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  const size = siteSize();
  const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
  console.log(`site: ${kib(size.raw)}, ${kib(size.gz)} gzipped, ${kib(size.br)} in brotli`);
  check('the site is at most 200 KiB gzipped', size.gz <= 200 * 1024, `${size.gz} bytes`);
  same('every file of the site has a gzip and a brotli copy beside it that give it back',
    compressedCopies(), []);

  const site = await serve(siteDir);
  const { origin } = site;
  const browser = await launch(buildDir);
  try {
    const seen = { requests: [], errors: [] };
    const wide = viewports.desktop;
    const phone = viewports.phone;

    const desk = await open(browser, origin, wide, seen);
    console.log(`load to first prompt: ${desk.toPrompt.toFixed(0)} ms`);
    same('the terminal has focus when the page opens', await desk.page.evaluate(() =>
      document.activeElement.classList.contains('xterm-helper-textarea')), true);
    // The service worker has its files before the network goes.
    await desk.page.evaluate(() => navigator.serviceWorker.ready);
    const loaded = seen.requests.length;
    // Offline from here: every evaluation runs on what was loaded.
    await desk.page.setOfflineMode(true);
    await midRunChecks(desk.page, 'desktop');
    await again(desk.page);
    await pastedColumn(desk.page, 'desktop', 'desktop-pasted.png');
    await again(desk.page);
    await pastedLines(desk.page, 'desktop', 'desktop-pasted-lines.png');
    for (const c of cases) {
      await again(desk.page);
      await runCase(desk.page, c, 'desktop');
      if (c.name.startsWith('ties'))
        await desk.page.screenshot({ path: path.join(shotDir, 'desktop-ties.png') });
    }
    const broad = await cols(desk.page);
    await again(desk.page);
    await resizedRun(desk.page, { width: 360, height: 740 },
      `narrowed from ${broad} columns before the last answer`);
    await desk.page.setViewport(wide);
    same('offline, the runs made no request', seen.requests.slice(loaded), []);

    const mobile = await open(browser, origin, phone, seen);
    const narrow = await cols(mobile.page);
    check(`the phone's terminal is narrower (${narrow} columns, desktop ${broad})`,
      narrow < broad && narrow >= 30);
    same('the page fits the phone\'s width', await mobile.page.evaluate(() => {
      const right = document.querySelector('#terminal .xterm-screen').getBoundingClientRect().right;
      return document.documentElement.scrollWidth <= innerWidth && right <= innerWidth;
    }), true);
    await midRunChecks(mobile.page, 'phone', 'phone-entry.png');
    await again(mobile.page);
    await pastedColumn(mobile.page, 'phone', 'phone-pasted.png');
    await again(mobile.page);
    await pastedLines(mobile.page, 'phone', 'phone-pasted-lines.png');
    await again(mobile.page);
    const shots = { ties: 'phone-ties.png', accented: 'phone-accents.png', the: 'phone-roster.png' };
    for (const c of cases) {
      const shot = shots[c.name.split(' ')[0]];
      if (!shot) continue;
      await runCase(mobile.page, c, 'phone');
      await mobile.page.screenshot({ path: path.join(shotDir, shot) });
      await again(mobile.page);
    }

    check('no request leaves the site',
      seen.requests.every((u) => u.startsWith(`${origin}/`)),
      seen.requests.filter((u) => !u.startsWith(`${origin}/`)).join('\n'));
    same('no request failed and nothing went wrong on the page', seen.errors, []);
  } finally {
    await browser.close();
    site.server.close();
  }
}

runChecks(main);
