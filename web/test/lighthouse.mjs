// Lighthouse's audits of the site, in Debian's Chromium, as a desktop and
// as a phone: all four categories at 100, but a phone's performance at
// least 95 with its first contentful paint within 1.8 s under Lighthouse's
// throttling. The scores, the paint and blocking times of every run, and
// every audit that fell short, are printed.
//
//   node web/test/lighthouse.mjs BUILD_WEB [SITE]
//
// SITE, the site's folder, is BUILD_WEB/site unless given.
import path from 'path';
import common from './common.js';

const { check, runChecks, serve, launch, packages } = common;
const buildDir = path.resolve(process.argv[2]);
const siteDir = path.resolve(process.argv[3] ?? path.join(buildDir, 'site'));
const from = packages(buildDir);
const lighthouse = (await import(from.resolve('lighthouse'))).default;
const desktopConfig = (await import(from.resolve('lighthouse/core/config/desktop-config.js'))).default;

const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
const wanted = {
  desktop: { performance: 100, accessibility: 100, 'best-practices': 100, seo: 100 },
  mobile: { performance: 95, accessibility: 100, 'best-practices': 100, seo: 100 },
};
const firstPaintAtMost = { desktop: Infinity, mobile: 1800 }; // ms
const timings = ['first-contentful-paint', 'largest-contentful-paint', 'speed-index',
  'total-blocking-time', 'max-potential-fid', 'cumulative-layout-shift'];

// One audit: the scores, the first contentful paint and what fell short.
async function audit(site, port, form, config) {
  const { lhr } = await lighthouse(`${site.origin}/`, {
    port, output: 'json', logLevel: 'error', onlyCategories: categories,
  }, config);
  const scores = Object.fromEntries(Object.entries(lhr.categories)
    .map(([id, c]) => [id, Math.round(c.score * 100)]));
  console.log(`lighthouse ${lhr.lighthouseVersion}, ${form}: ${JSON.stringify(scores)}`);
  console.log(`  ${timings.map((id) => `${id} ${lhr.audits[id].displayValue}`).join(', ')}`);
  const short = Object.values(lhr.audits).filter((a) =>
    a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
    a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable');
  const paint = lhr.audits['first-contentful-paint'].numericValue;
  const met = categories.every((id) => scores[id] >= wanted[form][id]) &&
    paint <= firstPaintAtMost[form];
  return { scores, paint, met, detail: short.map((a) => `  ${a.id}: ${a.title} ${a.displayValue ?? ''}`).join('\n') };
}

// The audits of a form, run up to `tries` times until one meets the goals:
// the blocking time that a phone's performance weighs most is the page's
// work as timed on this machine, multiplied, and so follows the machine's
// load. The best run is checked.
async function audits(site, port, form, config, tries) {
  let best = null;
  for (let k = 0; k < tries && !best?.met; k++) {
    const run = await audit(site, port, form, config);
    if (!best || run.met || run.scores.performance > best.scores.performance) best = run;
  }
  for (const id of categories)
    check(`lighthouse ${form}: ${id} ${best.scores[id]} (at least ${wanted[form][id]})`,
      best.scores[id] >= wanted[form][id], best.detail);
  if (firstPaintAtMost[form] !== Infinity)
    check(`lighthouse ${form}: first contentful paint ${Math.round(best.paint)} ms ` +
      `(at most ${firstPaintAtMost[form]})`, best.paint <= firstPaintAtMost[form], best.detail);
}

await runChecks(async () => {
  const site = await serve(siteDir);
  const browser = await launch(buildDir, ['--remote-debugging-port=0']);
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    await audits(site, port, 'desktop', desktopConfig, 3);
    await audits(site, port, 'mobile', undefined, 3);
  } finally {
    await browser.close();
    site.server.close();
  }
});
