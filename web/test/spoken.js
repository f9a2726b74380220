// What a screen reader hears: the page's log, one entry a line of the
// program's (a question with its answer, a paragraph of the report), the
// same at a phone's width and a desktop's; the roster-full message, the
// Ctrl-C text and the closing words in it; each evaluation a section of
// its own, the last one still there after "Nova avaliação"; and the input
// described by the question it waits to answer. Run by usable.js.
'use strict';

const {
  same, check, viewports, open, screen, endings, runEnd, again, typeLine, ctrl, typeAnswers,
  roster, heard, banner, contPrompt, dialogueLines, textbox,
} = require('./common');

const answers = (text) => text.split(' ');

// Two players with the same score, the second's age refused once: both
// are reported.
const tie = answers('Rui 25 180 75 10 20 8 1 0 Ana -1 25 180 75 10 20 8 1 1');
const report = (name) => [`A maior média é do ${name} com  58.00 pontos.`,
  ' Tem 25 anos, pesa 75 kilos, seu factor de confederação é  1.00 e no último ' +
  'campeonato fez 10 golos e  8 penalidades, com 20 presenças.'];
const tieHeard = (() => {
  const lines = dialogueLines(tie.filter((a) => a !== '-1'));
  const age = lines.indexOf('Digite a idade do jogador:25', 10);
  lines.splice(age, 0, 'Digite a idade do jogador:-1');
  return [...lines, ...report('Rui'), ...report('Ana'), endings[0]];
})();

// The description of the terminal's input in the accessibility tree, and
// whether it is disabled there.
async function input(page) {
  const found = await textbox(page);
  return found && { description: found.description, disabled: !!found.disabled };
}

async function atWidth(browser, origin, seen, label, viewport) {
  const { page } = await open(browser, origin, viewport, seen);
  await typeAnswers(page, tie.slice(0, 3));
  same(`${label}: the input is described by the question it waits to answer`,
    await input(page), { description: 'Digite peso(kg):', disabled: false });
  await typeAnswers(page, tie.slice(3));
  same(`${label}: the run ends`, await runEnd(page), 0);
  const entries = await heard(page);
  same(`${label}: the log has one entry a line of the program's, each question with its ` +
    'answer, each paragraph of the report whole, and the closing words', entries, tieHeard);
  const rows = await screen(page);
  check(`${label}: the terminal shows the report in ${rows.length} rows`, rows.length >= 5);
  same(`${label}: after the end the input is described by the closing words`,
    (await input(page)).description, endings[0]);
  // "Nova avaliação": the last evaluation stays in the log, a section
  // before the new one.
  await again(page);
  same(`${label}: after "Nova avaliação" the last evaluation's log is still there`,
    await heard(page, 1), tieHeard);
  same(`${label}: the new evaluation has a section of its own`,
    [await heard(page), await page.$$eval('#spoken h2', (hs) => hs.map((h) => h.textContent))],
    [[banner, 'Digite o nome do 1º jogador: '], ['Avaliação 1', 'Avaliação 2']]);
  // Ctrl-C: what was half typed, with ^C, and the closing words.
  await typeLine(page, 'Rui');
  await ctrl(page, 'KeyC');
  same(`${label}: Ctrl-C ends the run`, await runEnd(page), 130);
  same(`${label}: the half-typed answer and ^C reach the log, and the closing words`,
    (await heard(page)).slice(1), ['Digite o nome do 1º jogador: Rui^C', endings[130]]);
  await page.close();
  return entries;
}

// 24 players pasted at once: the roster-full message after the last
// answer, then the report.
async function fullRoster(browser, origin, seen) {
  const { page } = await open(browser, origin, viewports.desktop, seen);
  const lines = roster();
  await typeAnswers(page, lines, false, true);
  same('24 players: the run ends', await runEnd(page), 0);
  const entries = await heard(page);
  const full = 'Já atingiu o máximo de jogadores(24) do programa.';
  same('24 players: every question with its answer, then the roster-full message, then ' +
    'the report', [entries.slice(0, 24 * 9 + 2), entries[24 * 9 + 2]?.startsWith('A maior média')],
  [[...dialogueLines(lines), full], true]);
  check('the continue question is the last asked', entries[24 * 9].startsWith(contPrompt));
  await page.close();
}

async function checks(browser, origin, seen) {
  const narrow = await atWidth(browser, origin, seen, '360 px', viewports.phone);
  const wide = await atWidth(browser, origin, seen, '1280 px', viewports.desktop);
  same('the log holds the same entries at 360 px and at 1280 px', narrow, wide);
  await fullRoster(browser, origin, seen);
}

module.exports = { checks };
