// The page as its users have it, in headless Chromium: accessibility by
// axe-core's WCAG 2.1 A and AA rules and by the accessibility tree, the
// keyboard, a stray Enter, no word split at a phone's width and after it
// is turned, a reload with no network, the install prompt, a program that
// cannot be loaded, no JavaScript, the licences, and screenshots.
//
//   node web/test/usable.js BUILD_WEB
//
// BUILD_WEB holds the site (target `site`) and the npm packages.
// Screenshots go to BUILD_WEB/screenshots.
'use strict';

const fs = require('fs');
const path = require('path');
const {
  check, same, runChecks, serve, packages, launch, viewports, namePrompt, open, watch,
  screen, drawn, waitForText, endings, runEnd, again, cols, typeAnswers,
} = require('./common');

const buildDir = path.resolve(process.argv[2]);
const siteDir = path.join(buildDir, 'site');
const shotDir = path.join(buildDir, 'screenshots');
const axeSource = fs.readFileSync(packages(buildDir).resolve('axe-core/axe.min.js'), 'utf8');

const answers = (text) => text.split(' ');
const rui = answers('Rui 25 180 75 10 20 8 1');
const report = 'A maior média é do Rui com  58.00 pontos.';

const shot = (page, name) => page.screenshot({ path: path.join(shotDir, name) });

// ---- axe-core

// The violations of the WCAG 2.1 A and AA rules on the page as it is now.
async function axe(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    });
    return result.violations.map((v) =>
      `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  });
}

async function noViolation(page, when) {
  same(`axe: no WCAG 2.1 AA violation ${when}`, await axe(page), []);
}

// ---- the accessibility tree

// Every name and text in the accessibility tree, and the nodes' roles.
async function tree(page) {
  const texts = [];
  const walk = (node) => {
    texts.push({ role: node.role, name: node.name || '' });
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot());
  return texts;
}

const treeHas = async (page, text) =>
  (await tree(page)).some((n) => n.name.includes(text));

// ---- the keyboard

const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e.id || e.className;
});

// Whether what has the focus is drawn with a ring: its outline, or for the
// terminal its box's.
const ringed = (page) => page.evaluate(() => {
  const e = document.activeElement;
  const ringOf = e.classList.contains('xterm-helper-textarea') ? document.getElementById('frame') : e;
  const style = getComputedStyle(ringOf);
  return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
});

async function keyboardChecks(page) {
  await page.keyboard.type('Rui');
  await page.keyboard.press('Tab');
  same('Tab from the terminal reaches "Recomeçar"', await focused(page), 'restart');
  check('the focused control has a visible ring', await ringed(page));
  await page.keyboard.press('Tab');
  same('Tab again reaches "Fim da entrada"', await focused(page), 'close');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  same('Shift+Tab comes back to the terminal', await focused(page), 'xterm-helper-textarea');
  check('the terminal, focused, has a visible ring', await ringed(page));
  await drawn(page);
  same('Tab typed nothing into the answer', (await screen(page)).pop(), `${namePrompt}Rui`);
  await typeAnswers(page, ['', ...rui.slice(1), '1']);
  await runEnd(page);
  await page.keyboard.press('Tab');
  same('after the end, Tab reaches "Nova avaliação"', await focused(page), 'again');
  check('"Nova avaliação" has a visible ring', await ringed(page));
  await page.keyboard.press('Enter');
  await waitForText(page, namePrompt);
  same('Enter on "Nova avaliação" starts a new run, the terminal focused',
    [await page.$eval('#again', (b) => b.hidden), await focused(page)],
    [true, 'xterm-helper-textarea']);
}

// ---- rows that end inside a word

// The rows of the screen that end inside a word: a row that the terminal
// continued on the next (a line longer than the row) ending where neither
// it nor the next has a blank.
const splitRows = (page) => page.evaluate(() => {
  const buffer = term.buffer.active;
  const found = [];
  for (let k = buffer.viewportY; k < buffer.viewportY + term.rows - 1; k++) {
    const next = buffer.getLine(k + 1);
    if (!next?.isWrapped) continue;
    const row = buffer.getLine(k).translateToString(false);
    const following = next.translateToString(false);
    if (row.at(-1) !== ' ' && following[0] !== ' ') found.push(`${row}|${following}`);
  }
  return found;
});

// The words of all the terminal holds, its history included, in order: a
// row continued on the next is joined to it.
const allWords = (page) => page.evaluate(() => {
  const buffer = term.buffer.active;
  let text = '';
  for (let k = 0; k < buffer.length; k++) {
    const line = buffer.getLine(k);
    text += (line.isWrapped ? '' : ' ') + line.translateToString(true);
  }
  return text.split(/\s+/).filter(Boolean);
});

// The report and the page's closing words, laid out while the phone is
// turned to landscape and back during the dialogue, and again after it.
async function turnedPhone(browser, origin, seen) {
  const { page } = await open(browser, origin, viewports.phone, seen);
  // A run before, which stays in the terminal's history.
  await page.click('#close');
  await runEnd(page);
  await again(page);
  const upright = await cols(page);
  const sizeNow = () => page.evaluate(() => [term.cols, term.options.fontSize]);
  await typeAnswers(page, rui.slice(0, 4));
  await drawn(page);
  same('at the phone\'s width the banner and the prompts end no row inside a word',
    await splitRows(page), []);
  await page.setViewport(viewports.landscape);
  await page.waitForFunction((n) => term.cols !== n, { timeout: 20000 }, upright);
  const [wide, wideFont] = await sizeNow();
  await typeAnswers(page, rui.slice(4, 6));
  await page.keyboard.type('8');
  await drawn(page);
  const before = await allWords(page);
  await page.setViewport(viewports.phone);
  await page.waitForFunction((n) => term.cols === n, { timeout: 20000 }, upright);
  await drawn(page);
  same('turned back, the terminal holds the same words, the one being typed included',
    await allWords(page), before);
  await shot(page, 'phone-turned.png');
  await page.keyboard.press('Backspace');
  same('turned to landscape and back, the terminal is fitted again, its font chosen again',
    [wide > upright, wideFont, ...await sizeNow()], [true, 16, upright, 13]);
  await typeAnswers(page, rui.slice(6));
  await waitForText(page, 'caracter:');
  same('at the phone\'s width, turned and back, the prompts end no row inside a word',
    await splitRows(page), []);
  await typeAnswers(page, ['0', 'Ana', '1', '0', '0', '0', '0', '0', '1', '1']);
  await runEnd(page);
  same('at the phone\'s width the report ends no row inside a word', await splitRows(page), []);
  await page.setViewport(viewports.landscape);
  await page.waitForFunction((n) => term.cols !== n, { timeout: 20000 }, upright);
  await page.setViewport(viewports.phone);
  await page.waitForFunction((n) => term.cols === n, { timeout: 20000 }, upright);
  await drawn(page);
  same('turned and back after the report, still no row ends inside a word',
    await splitRows(page), []);
  // A run begun in landscape, the phone turned upright before the last
  // answer: the report is laid out to the upright rows.
  await page.setViewport(viewports.landscape);
  await page.waitForFunction((n) => term.cols !== n, { timeout: 20000 }, upright);
  await again(page);
  await typeAnswers(page, rui);
  await page.setViewport(viewports.phone);
  await page.waitForFunction((n) => term.cols === n, { timeout: 20000 }, upright);
  await typeAnswers(page, ['1']);
  await runEnd(page);
  same('begun in landscape, turned upright before the last answer, the report ends no ' +
    'row inside a word', await splitRows(page), []);
  // The longest of the page's own lines, wider than the phone's rows.
  await again(page);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyD');
  await page.keyboard.up('Control');
  same('the page\'s closing words are said', await runEnd(page), 1);
  const rows = await screen(page);
  same('the page\'s closing words are laid out to the phone\'s rows',
    [await splitRows(page), rows.slice(-2).every((r) => [...r].length <= upright),
      rows.slice(-2).join(' ')], [[], true, endings[1]]);
  await page.close();
}

// ---- a stray Enter

async function strayEnter(page) {
  await typeAnswers(page, rui);
  await page.keyboard.type('1');
  // Enter, and another before the end has been said.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await runEnd(page);
  const before = await screen(page);
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await new Promise((done) => setTimeout(done, 300));
  await drawn(page);
  same('Enter after the report leaves it on the screen', await screen(page), before);
  check('the report is on the screen', before.includes(report), before.join('\n'));
  await again(page);
  const history = await page.evaluate(() => {
    const buffer = term.buffer.active;
    const rows = [];
    for (let k = 0; k < buffer.baseY; k++) rows.push(buffer.getLine(k).translateToString(true));
    return rows;
  });
  check('a new evaluation keeps the last report above it, in the history',
    history.includes(report), history.join('\n'));
}

// ---- at a desktop's size and a phone's

// A dialogue from the first prompt to the report, with axe run at its
// start, in its middle, at the report and after an end with no player.
async function dialogue(page, label) {
  await shot(page, `${label}-start.png`);
  await noViolation(page, `at the start (${label})`);
  await typeAnswers(page, rui.slice(0, 4));
  await noViolation(page, `in the middle of a dialogue (${label})`);
  await typeAnswers(page, [...rui.slice(4), '1']);
  await runEnd(page);
  await noViolation(page, `at the report (${label})`);
  await shot(page, `${label}-report.png`);
  await again(page);
  await page.click('#close');
  same(`"Fim da entrada" ends the input (${label})`, await runEnd(page), 1);
  await noViolation(page, `after the end (${label})`);
  await again(page);
}

async function treeChecks(page) {
  const names = (await tree(page)).map((n) => `${n.role}: ${n.name}`);
  const has = (text) => names.some((n) => n.includes(text));
  check('the accessibility tree holds the first prompt after load', has(namePrompt.trim()),
    names.join('\n'));
  check('the terminal\'s input has a Portuguese name',
    has('textbox: Entrada do terminal'), names.join('\n'));
  check('the controls have Portuguese names',
    has('button: Recomeçar') && has('button: Fim da entrada'), names.join('\n'));
  await typeAnswers(page, [...rui, '1']);
  await runEnd(page);
  check('after a dialogue the accessibility tree holds the report',
    await treeHas(page, report) && await treeHas(page, 'presenças') &&
    await treeHas(page, endings[0]), names.join('\n'));
  check('what was typed is in it too', await treeHas(page, 'Rui'));
  await again(page);
}

// "Recomeçar" ends the run in progress, says so, and starts another.
async function restart(page) {
  await typeAnswers(page, rui.slice(0, 3));
  await page.click('#restart');
  await waitForText(page, namePrompt);
  await drawn(page);
  const history = await page.evaluate(() => {
    const buffer = term.buffer.active;
    const rows = [];
    for (let k = 0; k < buffer.length; k++) rows.push(buffer.getLine(k).translateToString(true));
    return rows.join('\n');
  });
  check('"Recomeçar" says the run was ended and starts another',
    history.includes(endings[130]) && history.trimEnd().endsWith(namePrompt.trimEnd()), history);
}

// At 1280 pixels the terminal is a readable measure, centred.
async function measure(page) {
  const [columns, left, right] = await page.evaluate(() => {
    const box = document.getElementById('frame').getBoundingClientRect();
    return [term.cols, box.left, innerWidth - box.right];
  });
  check(`at 1280 px the terminal has at most 100 columns, centred (${columns})`,
    columns <= 100 && columns >= 90 && Math.abs(left - right) <= 16, `${left} ${right}`);
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  const site = await serve(siteDir);
  const browser = await launch(buildDir);
  const seen = { requests: [], errors: [] };
  try {
    const desk = await open(browser, site.origin, viewports.desktop, seen);
    console.log(`load to first prompt: ${desk.toPrompt.toFixed(0)} ms`);
    await treeChecks(desk.page);
    await keyboardChecks(desk.page);
    await dialogue(desk.page, 'desktop');
    await strayEnter(desk.page);
    await restart(desk.page);
    await measure(desk.page);
    const phone = await open(browser, site.origin, viewports.phone, seen);
    await dialogue(phone.page, 'phone');
    await strayEnter(phone.page);
    await turnedPhone(browser, site.origin, seen);
    await require('./offline').checks(browser, site, siteDir);
    same('no request failed and nothing went wrong on the page', seen.errors, []);
  } finally {
    await browser.close();
    site.server.close();
  }
}

runChecks(main);
