// What the browser tests share: their count of checks, the site served on
// this machine, the browser, and reading and typing at the page's terminal.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { createRequire } = require('module');

// ---- the checks and their count

const count = { passed: 0, failed: 0 };

function check(name, ok, detail) {
  if (ok) {
    count.passed++;
    console.log(`ok   ${name}`);
  } else {
    count.failed++;
    console.log(`FAIL ${name}${detail ? `\n${detail}` : ''}`);
  }
}

function same(name, got, want) {
  const a = JSON.stringify(got, null, 1);
  const b = JSON.stringify(want, null, 1);
  check(name, a === b, a === b ? '' : `  got:  ${a}\n  want: ${b}`);
}

// Runs `body`, then prints the closing count; an exception is a failure.
async function runChecks(body) {
  try {
    await body();
  } catch (error) {
    check(`the run went through (${error.message})`, false, error.stack);
  }
  console.log(`\n${count.passed} passed, ${count.failed} failed`);
  process.exitCode = count.failed ? 1 : 0;
}

// ---- the site, served on the loopback address

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8', '.webmanifest': 'application/manifest+json',
};

// The copy of a file that a browser takes, as a static server picks it: the
// brotli one, else the gzip one, where the browser accepts it.
function encoded(file, accepted) {
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']])
    if (new RegExp(`\\b${encoding}\\b`).test(accepted || '') && fs.existsSync(file + suffix))
      return { encoding, file: file + suffix };
  return { encoding: null, file };
}

// Serves `siteDir`, each file compressed as the browser accepts. What it is
// asked for is counted in `served`; with `offline` set every connection is
// dropped, as with no network, the files named in `missing` are not found,
// and those in `changed` have the text given there instead of their own,
// as from another build.
function serve(siteDir) {
  const state = { offline: false, missing: new Set(), changed: new Map(), served: [] };
  const server = http.createServer((request, response) => {
    if (state.offline) {
      request.socket.destroy();
      return;
    }
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    state.served.push(name);
    const file = path.join(siteDir, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(siteDir) || state.missing.has(name) || !fs.existsSync(file) ||
      !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
    if (state.changed.has(name)) {
      response.writeHead(200, headers).end(state.changed.get(name));
      return;
    }
    const copy = encoded(file, request.headers['accept-encoding']);
    if (copy.encoding) Object.assign(headers, { 'Content-Encoding': copy.encoding, Vary: 'Accept-Encoding' });
    response.writeHead(200, headers).end(fs.readFileSync(copy.file));
  });
  server.keepAliveTimeout = 100; // so that a dropped network is soon seen
  return new Promise((done) => server.listen(0, '127.0.0.1', () => {
    state.server = server;
    state.origin = `http://127.0.0.1:${server.address().port}`;
    done(state);
  }));
}

// ---- the browser: Debian's Chromium, driven by puppeteer from the build tree

function packages(buildDir) {
  return createRequire(path.resolve(buildDir, 'web/npm/package.json'));
}

function launch(buildDir, args = []) {
  return packages(buildDir)('puppeteer-core').launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', ...args],
  });
}

const viewports = {
  desktop: { width: 1280, height: 800 },
  phone: { width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  landscape: { width: 740, height: 360, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    isLandscape: true },
};

const namePrompt = 'Digite o nome do 1º jogador: ';

// Opens the page at a viewport and waits for the first prompt; every
// request, failure and error it makes is kept in `seen` for the checks.
async function open(browser, origin, viewport, seen) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  watch(page, seen);
  await page.goto(`${origin}/`);
  await waitForText(page, namePrompt);
  const toPrompt = await page.evaluate(() => performance.now());
  return { page, toPrompt };
}

function watch(page, seen) {
  page.on('request', (r) => seen.requests.push(r.url()));
  page.on('requestfailed', (r) => seen.errors.push(`failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) seen.errors.push(`${r.status()}: ${r.url()}`); });
  page.on('console', (m) => { if (m.type() === 'error') seen.errors.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => seen.errors.push(`page: ${e.message}`));
}

// ---- what the terminal shows

// The terminal's rows as the page has them, read from its DOM.
async function screen(page) {
  const rows = await page.$$eval('#terminal .xterm-rows > div', (divs) =>
    divs.map((d) => d.textContent.replace(/\u00a0/g, ' ').trimEnd()));
  while (rows.length && rows[rows.length - 1] === '') rows.pop();
  return rows;
}

// Waits until the terminal has drawn what it was given: writes are parsed
// later, and drawn at the next frames.
async function drawn(page) {
  await page.evaluate(() => new Promise((done) => term.write('', done)));
  await page.evaluate(() => new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(done))));
}

// Waits until `count` rows of the terminal hold `text`.
async function waitForText(page, text, count = 1) {
  await page.waitForFunction((t, n) => [...document.querySelectorAll(
    '#terminal .xterm-rows > div')].filter((d) => d.textContent.includes(t)).length >= n,
  { timeout: 20000 }, text, count);
}

// How the page says a run ended, by the program's exit status (130: ended
// by Ctrl-C or "Recomeçar").
const endings = {
  0: 'A avaliação terminou.',
  1: 'A entrada terminou antes de um jogador completo.',
  130: 'A avaliação foi interrompida.',
};

// A text cut into rows of at most `cols` characters at its blanks, as the
// page lays out its own lines.
function wordWrap(text, cols) {
  const rows = [];
  for (const word of text.split(' ')) {
    const last = rows.length - 1;
    if (last >= 0 && rows[last].length + 1 + word.length <= cols) rows[last] += ` ${word}`;
    else rows.push(word);
  }
  return rows;
}

// Waits for the end of the run and returns the status that the page's
// closing words stand for, or null if they are none of them.
async function runEnd(page) {
  await page.waitForSelector('#again:not([hidden])', { timeout: 30000 });
  await drawn(page);
  const text = (await screen(page)).join(' ').replace(/ +/g, ' ');
  const found = Object.keys(endings).filter((k) => text.endsWith(endings[k]));
  return found.length === 1 ? Number(found[0]) : null;
}

// A new evaluation, from the end of the last: "Nova avaliação", confirmed
// where the page asks (the last run took answers), and the first prompt on
// a screen of its own.
async function again(page) {
  await page.evaluate(() => document.getElementById('confirm').close());
  await page.click('#again');
  if (await page.$eval('#confirm', (d) => d.open)) await page.click('#confirm-yes');
  await page.waitForFunction((prompt, ends) => {
    const rows = [...document.querySelectorAll('#terminal .xterm-rows > div')]
      .map((d) => d.textContent);
    return rows.some((r) => r.includes(prompt)) && !rows.some((r) => ends.some((e) => r.includes(e)));
  }, { timeout: 20000 }, namePrompt, Object.values(endings).map((e) => e.split(' ').slice(0, 3).join(' ')));
}

const cols = (page) => page.evaluate(() => term.cols);

// ---- typing

async function typeLine(page, line) {
  const parts = line.split('\b');
  for (let k = 0; k < parts.length; k++) {
    if (k > 0) await page.keyboard.press('Backspace');
    if (parts[k]) await page.keyboard.type(parts[k]);
  }
}

async function ctrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// Types the answers, one line each, Enter after each; then Ctrl-D if asked.
// Pasted, they come all at once, and all but the first wait their turn.
async function typeAnswers(page, lines, endByCtrlD, pasted) {
  if (pasted) await page.evaluate((t) => term.paste(t), `${lines.join('\n')}\n`);
  else for (const line of lines) {
    await typeLine(page, line);
    await page.keyboard.press('Enter');
  }
  if (endByCtrlD) await ctrl(page, 'KeyD');
}

// 24 players, every one with other numbers; the continue answer is 0 for
// all, and the 24th's is asked for all the same.
function roster() {
  const lines = [];
  for (let k = 1; k <= 24; k++)
    lines.push(`J${k}`, `${18 + (k * 7) % 19}`, `${160 + (k * 13) % 40}`,
      `${60 + (k * 11) % 30}.5`, `${(k * 17) % 31}`, `${10 + k}`,
      `${(k * 5) % 23}`, `${1 + (k % 4) / 4}`, '0');
  return lines;
}

// The program's questions, as the log and the screen have them.
const banner = 'Vamos fazer a avaliação dos jogadores de hockey:';
const questions = ['Digite a idade do jogador:', 'Digite a altura(cm):', 'Digite peso(kg):',
  'Digite os golos do ultimo campeonato :',
  'Digite o numero de presenças no ultimo campeonato:',
  'Digite as penalidades em minutos:', 'Digite o factor confederaçao:'];
const contPrompt = 'Se quiseres continuar prima 0 (zero)  se não prima qualquer outro caracter: ';

// The lines of a dialogue, each question with the answer it took, for
// `lines` that the program takes every one of, a player at a time.
function dialogueLines(lines) {
  const shown = [banner];
  for (let k = 0; k < lines.length; k++) {
    const player = Math.floor(k / 9) + 1;
    const asked = [`Digite o nome do ${player}º jogador: `, ...questions, contPrompt][k % 9];
    shown.push(asked + lines[k]);
  }
  return shown;
}

// The terminal's input as the accessibility tree has it, if it has one.
async function textbox(page) {
  const found = [];
  const walk = (node) => {
    if (node.role === 'textbox') found.push(node);
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot());
  return found.length === 1 ? found[0] : null;
}

// The entries of the screen-reader log in the section of the run in
// progress or of the last, or of the one `back` sections before it.
const heard = (page, back = 0) => page.evaluate((k) => {
  const sections = [...document.querySelectorAll('#spoken section')];
  const section = sections[sections.length - 1 - k];
  return section ? [...section.querySelectorAll('p')].map((p) => p.textContent) : null;
}, back);

module.exports = {
  check, same, runChecks, count, serve, packages, launch, viewports, namePrompt,
  open, watch, screen, drawn, waitForText, endings, wordWrap, runEnd, again, cols,
  typeLine, ctrl, typeAnswers, roster, heard, banner, questions, contPrompt, dialogueLines, textbox,
};
