// Lighthouse's audits of the site, in Debian's Chromium, as a desktop and
// as a phone. Accessibility, Best Practices and SEO must be 100. Of
// performance, what does not hang on this machine's speed is checked: no
// script blocks rendering, the page's script and style are minified, every
// text comes compressed, and a phone's first contentful paint, which
// Lighthouse models from the requests on its throttled network, is within
// 1.8 s. The performance score itself is measured and printed, never
// asserted: its blocking time is the page's work as timed here, multiplied,
// and follows whatever else the machine runs.
//
//   node web/test/lighthouse.mjs BUILD_WEB [SITE]
//
// SITE, the site's folder, is BUILD_WEB/site unless given.
import fs from 'fs';
import path from 'path';
import common from './common.js';

const { check, same, runChecks, serve, launch, packages } = common;
const buildDir = path.resolve(process.argv[2]);
const siteDir = path.resolve(process.argv[3] ?? path.join(buildDir, 'site'));
const from = packages(buildDir);
const lighthouse = (await import(from.resolve('lighthouse'))).default;
const desktopConfig = (await import(from.resolve('lighthouse/core/config/desktop-config.js'))).default;

const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
const asserted = ['accessibility', 'best-practices', 'seo'];
const structural = ['unminified-javascript', 'unminified-css', 'uses-text-compression'];
const firstPaintAtMost = { desktop: 1800, mobile: 1800 }; // ms
const timings = ['first-contentful-paint', 'largest-contentful-paint', 'speed-index',
  'total-blocking-time', 'max-potential-fid', 'cumulative-layout-shift'];

async function audit(site, port, form, config) {
  const { lhr } = await lighthouse(`${site.origin}/`, {
    port, output: 'json', logLevel: 'error', onlyCategories: categories,
  }, config);
  const scores = Object.fromEntries(Object.entries(lhr.categories)
    .map(([id, c]) => [id, Math.round(c.score * 100)]));
  console.log(`lighthouse ${lhr.lighthouseVersion}, ${form}: ${JSON.stringify(scores)} ` +
    `(benchmark index ${lhr.environment.benchmarkIndex})`);
  console.log(`  ${timings.map((id) => `${id} ${lhr.audits[id].displayValue}`).join(', ')}`);
  const short = Object.values(lhr.audits).filter((a) =>
    a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
    a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable');
  const detail = short.map((a) => `  ${a.id}: ${a.title} ${a.displayValue ?? ''}`).join('\n');
  for (const id of asserted)
    check(`lighthouse ${form}: ${id} ${scores[id]} (100 wanted)`, scores[id] === 100, detail);
  const blocking = (lhr.audits['render-blocking-resources'].details?.items ?? [])
    .map((item) => item.url).filter((url) => /\.m?js(\?|$)/.test(url));
  same(`lighthouse ${form}: no script blocks rendering`, blocking, []);
  same(`lighthouse ${form}: minified script and style, every text compressed`,
    structural.filter((id) => lhr.audits[id].score !== 1), []);
  const paint = lhr.audits['first-contentful-paint'].numericValue;
  check(`lighthouse ${form}: first contentful paint ${Math.round(paint)} ms ` +
    `(at most ${firstPaintAtMost[form]})`, paint <= firstPaintAtMost[form], detail);
}

await runChecks(async () => {
  const site = await serve(siteDir);
  const browser = await launch(buildDir, ['--remote-debugging-port=0']);
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const page = fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8');
    same('every script of the page is deferred, none blocks its parsing',
      [...page.matchAll(/<script\b[^>]*>/g)].map((m) => m[0]).filter((t) => !/\sdefer\b/.test(t)), []);
    await audit(site, port, 'desktop', desktopConfig);
    await audit(site, port, 'mobile', undefined);
  } finally {
    await browser.close();
    site.server.close();
  }
});
