// The page as its users have it, in headless Chromium: accessibility by
// axe-core's WCAG 2.1 A and AA rules and by the accessibility tree, the
// keyboard, a stray Enter, the question before answers are thrown away,
// "Fim da entrada" and the end of a run, no word split at a phone's width
// and after it is turned, every window from a phone on its side to a
// tablet, what a screen reader hears (spoken.js), a reload with no
// network, the install prompt, a program that cannot be loaded, no
// JavaScript, the licences, and screenshots.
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
  screen, drawn, waitForText, endings, runEnd, again, cols, typeAnswers, textbox, questions,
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
  same('after the end the focus is on "Nova avaliação"', await focused(page), 'again');
  check('"Nova avaliação" has a visible ring', await ringed(page));
  // The run took answers: the page asks first, its focus on keeping them.
  await page.keyboard.press('Enter');
  same('Enter on "Nova avaliação" asks first, the focus on "Cancelar"',
    [await page.$eval('#confirm', (d) => d.open), await page.evaluate(() =>
      document.activeElement.textContent)], [true, 'Cancelar']);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await waitForText(page, namePrompt);
  same('Tab and Enter on "Nova avaliação" in the question start a new run, the terminal focused',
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
  // On "Nova avaliação" an Enter asks, and the next keeps the run.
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

// ---- every window

// A phone on its side, a small phone, a phone and a tablet upright: the
// whole terminal, at least 12 rows, and every control shown are in the
// window, the page no wider than it, and the footer reached by scrolling;
// so too after the end. Screenshots of both.
const windows = [
  { width: 640, height: 360 }, { width: 568, height: 320 }, { width: 320, height: 568 },
  { width: 360, height: 640 }, { width: 768, height: 1024 },
].map((w) => ({ ...w, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  isLandscape: w.width > w.height }));

const outside = (page) => page.evaluate(() => {
  const boxes = ['#terminal .xterm-screen', ...[...document.querySelectorAll('#controls button')]
    .filter((b) => !b.hidden).map((b) => `#${b.id}`)];
  return boxes.filter((selector) => {
    const r = document.querySelector(selector).getBoundingClientRect();
    return !(r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth);
  });
});

async function everyWindow(browser, origin, seen) {
  for (const viewport of windows) {
    const size = `${viewport.width}×${viewport.height}`;
    const { page } = await open(browser, origin, viewport, seen);
    const rows = await page.evaluate(() => term.rows);
    same(`${size}: the terminal (${rows} rows) and the controls are in the window, the page ` +
      'no wider', [await outside(page), rows >= 12, await page.evaluate(() =>
      document.documentElement.scrollWidth <= innerWidth)], [[], true, true]);
    await shot(page, `${size}-entry.png`);
    const footer = await page.evaluate(() => {
      const at = scrollY;
      scrollTo(0, document.documentElement.scrollHeight);
      const r = document.querySelector('footer').getBoundingClientRect();
      scrollTo(0, at);
      return r.top >= 0 && r.bottom <= innerHeight;
    });
    check(`${size}: the footer is reached by scrolling`, footer);
    await typeAnswers(page, [...rui, '1']);
    await runEnd(page);
    same(`${size}: after the end the terminal and "Nova avaliação" are in the window`,
      await outside(page), []);
    await shot(page, `${size}-end.png`);
    await page.close();
  }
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

// Whether a reload or closing the tab would ask first: a cancelable
// beforeunload that the page cancels.
const armed = (page) => page.evaluate(() => {
  const event = new Event('beforeunload', { cancelable: true });
  dispatchEvent(event);
  return event.defaultPrevented;
});

// "Recomeçar" with answers given asks first, in the page's own dialog;
// "Cancelar" keeps the run, "Recomeçar" ends it, says so, and starts
// another. With nothing answered it asks nothing; nor does a reload.
async function restart(page) {
  same('with nothing answered a reload does not ask', await armed(page), false);
  await page.click('#restart');
  await drawn(page);
  same('with nothing answered "Recomeçar" does not ask',
    await page.$eval('#confirm', (d) => d.open), false);
  await waitForText(page, namePrompt);
  await typeAnswers(page, rui.slice(0, 3));
  // The weight's question comes after the height is read: the screen to
  // keep is the one that holds it.
  await waitForText(page, questions[2]);
  await drawn(page);
  same('with answers given a reload asks first', await armed(page), true);
  const kept = await screen(page);
  await page.click('#restart');
  const dialog = (await tree(page)).find((n) => n.role === 'dialog');
  same('"Recomeçar" with answers given asks first, in Portuguese',
    [dialog?.name, await treeHas(page, 'Cancelar')],
    ['Recomeçar a avaliação? As respostas já dadas são descartadas.', true]);
  await noViolation(page, 'with the question open');
  await shot(page, 'desktop-confirm.png');
  await page.keyboard.press('Enter'); // "Cancelar", which has the focus
  await drawn(page);
  same('"Cancelar" keeps the run as it was', [await page.$eval('#confirm', (d) => d.open),
    await screen(page), await focused(page)], [false, kept, 'restart']);
  await typeAnswers(page, rui.slice(3, 4));
  await page.click('#restart');
  await page.click('#confirm-yes');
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
  // A real reload mid-run: the browser asks, and the run stays.
  await typeAnswers(page, rui.slice(0, 2));
  const asked = new Promise((done) => page.once('dialog', async (d) => {
    done(d.type());
    await d.dismiss();
  }));
  page.evaluate(() => location.reload()).catch(() => {});
  same('a reload with answers given is asked about by the browser', await Promise.race([asked,
    new Promise((done) => setTimeout(() => done('no question'), 5000))]), 'beforeunload');
  await typeAnswers(page, [...rui.slice(2), '1']);
  same('the run goes on after the reload was declined', await runEnd(page), 0);
  same('after the end a reload does not ask', await armed(page), false);
  await again(page);
}

// ---- the end, and "Fim da entrada"

// After the end: the cursor hidden, the input disabled and saying so, the
// focus on "Nova avaliação".
async function endState(page, label) {
  const input = await textbox(page);
  same(`${label}: after the end the input is disabled and says the evaluation ended`,
    [input?.disabled, input?.name.includes('a avaliação terminou')], [true, true]);
  same(`${label}: after the end the cursor is hidden and the focus on "Nova avaliação"`,
    [await page.$('#terminal .xterm-cursor') === null, await focused(page)],
    [true, 'again']);
}

// One press of "Fim da entrada" ends the input, the line half typed taken
// as it is: a name alone ends the run before a player is complete; a
// factor half typed completes the player, who is reported.
async function onePress(page, label) {
  const cases = [
    { typed: [], half: 'Ana', status: 1, shown: `${namePrompt}Ana\nDigite a idade do jogador:` },
    { typed: rui.slice(0, -1), half: '1', status: 0, shown: 'A maior média é do Rui com  58.00' },
  ];
  for (const c of cases) {
    await typeAnswers(page, c.typed);
    await page.keyboard.type(c.half);
    await page.click('#close');
    const status = await runEnd(page);
    const rows = (await screen(page)).join('\n');
    same(`${label}: one press of "Fim da entrada" with "${c.half}" half typed ends the run`,
      [status, rows.includes(c.shown)], [c.status, true]);
    await endState(page, label);
    await again(page);
  }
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
    await onePress(desk.page, 'desktop');
    await measure(desk.page);
    const phone = await open(browser, site.origin, viewports.phone, seen);
    await dialogue(phone.page, 'phone');
    await strayEnter(phone.page);
    await onePress(phone.page, 'phone');
    await turnedPhone(browser, site.origin, seen);
    await everyWindow(browser, site.origin, seen);
    await require('./spoken').checks(browser, site.origin, seen);
    await require('./offline').checks(browser, site, siteDir, shotDir);
    same('no request failed and nothing went wrong on the page', seen.errors, []);
  } finally {
    await browser.close();
    site.server.close();
  }
}

runChecks(main);
