// Lighthouse's audits of the site, in Debian's Chromium, as a desktop and
// as a phone: Accessibility and Best Practices at 100, SEO at least 90.
// The scores, and every audit that fell short, are printed.
//
//   node web/test/lighthouse.mjs BUILD_WEB
import path from 'path';
import common from './common.js';

const { check, runChecks, serve, launch, packages } = common;
const buildDir = path.resolve(process.argv[2]);
const from = packages(buildDir);
const lighthouse = (await import(from.resolve('lighthouse'))).default;
const desktopConfig = (await import(from.resolve('lighthouse/core/config/desktop-config.js'))).default;

const wanted = { accessibility: 100, 'best-practices': 100, seo: 90 };

async function audit(site, port, form, config) {
  const { lhr } = await lighthouse(`${site.origin}/`, {
    port, output: 'json', logLevel: 'error', onlyCategories: Object.keys(wanted),
  }, config);
  const scores = Object.fromEntries(Object.entries(lhr.categories)
    .map(([id, c]) => [id, Math.round(c.score * 100)]));
  console.log(`lighthouse ${lhr.lighthouseVersion}, ${form}: ${JSON.stringify(scores)}`);
  const short = Object.values(lhr.audits).filter((a) =>
    a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
    a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable');
  for (const id of Object.keys(wanted))
    check(`lighthouse ${form}: ${id} ${scores[id]} (at least ${wanted[id]})`,
      scores[id] >= wanted[id], short.map((a) => `  ${a.id}: ${a.title}`).join('\n'));
}

await runChecks(async () => {
  const site = await serve(path.join(buildDir, 'site'));
  const browser = await launch(buildDir, ['--remote-debugging-port=0']);
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    await audit(site, port, 'desktop', desktopConfig);
    await audit(site, port, 'mobile', undefined);
  } finally {
    await browser.close();
    site.server.close();
  }
});
