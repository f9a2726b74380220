// The site as an installed, offline web app, and as it fails: a reload with
// no network, the service worker's cache, the install prompt's manifest, a
// program that cannot be loaded, no JavaScript, and the licences linked.
'use strict';

const fs = require('fs');
const path = require('path');
const {
  check, same, viewports, namePrompt, open, watch, screen, waitForText, typeAnswers, runEnd,
} = require('./common');

const rui = 'Rui 25 180 75 10 20 8 1 1'.split(' ');

// Every file of the site, by its path from the site's root.
function siteFiles(dir, under = '') {
  return fs.readdirSync(path.join(dir, under), { withFileTypes: true }).flatMap((e) =>
    (e.isDirectory() ? siteFiles(dir, `${under}${e.name}/`) : [`${under}${e.name}`]));
}

// Load, wait for the service worker to control the page, take the network
// away (the server drops every connection, the page is offline) and reload.
async function offlineReload(browser, site, siteDir) {
  const context = await browser.createBrowserContext();
  const seen = { requests: [], errors: [] };
  const { page } = await open(context, site.origin, viewports.desktop, seen);
  await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 20000 });
  const kept = await page.evaluate(async () => {
    const names = await caches.keys();
    const store = await caches.open(names[0]);
    const keys = (await store.keys()).map((r) => new URL(r.url).pathname.slice(1));
    return { names, keys: keys.sort() };
  });
  const version = /hockey-[0-9a-f]{16}/.exec(fs.readFileSync(path.join(siteDir, 'sw.js'), 'utf8'))[0];
  same('the service worker keeps every other file of the site, in the cache named by the build, ' +
    'not its compressed copies', kept, { names: [version], keys: ['', ...siteFiles(siteDir)
    .filter((f) => f !== 'sw.js' && !/\.(gz|br)$/.test(f))].sort() });
  const served = site.served.length;
  site.offline = true;
  await page.setOfflineMode(true);
  try {
    await page.reload();
    await waitForText(page, namePrompt);
    await typeAnswers(page, rui);
    await runEnd(page);
    check('with no network, a reload shows the page and a dialogue gives its report',
      (await screen(page)).includes('A maior média é do Rui com  58.00 pontos.'));
    same('with no network, nothing reached the server', site.served.length, served);
  } finally {
    site.offline = false;
  }
  same('offline, nothing went wrong on the page', seen.errors, []);
  await newBuild(page, site, siteDir, version);
  await context.close();
}

// Another build's service worker, its cache named anew: on the next load
// it takes over and the old cache is gone.
async function newBuild(page, site, siteDir, version) {
  const worker = fs.readFileSync(path.join(siteDir, 'sw.js'), 'utf8');
  site.changed.set('/sw.js', worker.replace(version, 'hockey-0123456789abcdef'));
  try {
    await page.reload();
    await page.waitForFunction(async () =>
      (await caches.keys()).join() === 'hockey-0123456789abcdef', { timeout: 20000 });
    check('a new build\'s service worker replaces the old cache with its own', true);
  } catch (error) {
    check('a new build\'s service worker replaces the old cache with its own', false,
      `  ${error.message}: ${await page.evaluate(() => caches.keys())}`);
  } finally {
    site.changed.delete('/sw.js');
  }
}

// Chromium's own word on whether the site can be installed, and the
// manifest it read.
async function installable(browser, site) {
  const { page } = await open(browser, site.origin, viewports.desktop,
    { requests: [], errors: [] });
  await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 20000 });
  const client = await page.createCDPSession();
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  same('Chromium finds the site installable', installabilityErrors, []);
  const { errors, data } = await client.send('Page.getAppManifest');
  const manifest = JSON.parse(data);
  same('the manifest, as Chromium reads it', [errors, manifest.lang, manifest.display,
    manifest.short_name, Boolean(manifest.name && manifest.theme_color &&
      manifest.background_color && manifest.icons.length)],
  [[], 'pt', 'standalone', 'Hockey', true]);
  // The licences: every one shipped is linked, and every link gives one.
  const links = await page.$$eval('footer a', (as) => as.map((a) => a.getAttribute('href')));
  same('the footer links every licence shipped', links.sort(),
    siteFiles(path.join(site.dir), 'licenses/').filter((f) => f.startsWith('licenses/') && !/\.(gz|br)$/.test(f)).sort());
  for (const link of links) {
    const text = await page.evaluate((l) => fetch(l).then((r) => r.text()), link);
    check(`${link} is a licence`, /Permission is hereby granted/.test(text), text.slice(0, 200));
  }
  await page.close();
}

// The program cannot be loaded: the page says so in Portuguese, hides the
// terminal and offers "Recarregar", which loads the page again; the
// details go to the browser's console.
async function unloadable(browser, site, shotDir) {
  const cases = [['/hockey.wasm', viewports.desktop, 'desktop'], ['/hockey.js', viewports.phone, 'phone']];
  for (const [missing, viewport, label] of cases) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(viewport);
    const said = [];
    page.on('console', (m) => { if (m.type() === 'error') said.push(m.text()); });
    site.missing.add(missing);
    try {
      await page.goto(`${site.origin}/`);
      await page.waitForSelector('#failure:not([hidden])', { timeout: 20000 });
    } finally {
      site.missing.delete(missing);
    }
    same(`without ${missing}: the page says so, hides the terminal and offers only "Recarregar", ` +
      'focused', await page.evaluate(() => [document.getElementById('failure').innerText.trim(),
      document.getElementById('frame').hidden,
      [...document.querySelectorAll('button')].filter((b) => b.checkVisibility())
        .map((b) => b.textContent), document.activeElement.id]),
    ['Não foi possível carregar o programa.\n\nRecarregar', true, ['Recarregar'], 'reload']);
    check(`without ${missing}: the details are in the console`,
      said.some((t) => t.includes('O programa não pôde ser carregado')), said.join('\n'));
    await page.screenshot({ path: path.join(shotDir, `${label}-failure.png`) });
    await page.click('#reload');
    try {
      await waitForText(page, namePrompt);
      check(`without ${missing}: "Recarregar" loads the page again, the program with it`, true);
    } catch (error) {
      check(`without ${missing}: "Recarregar" loads the page again, the program with it`, false,
        `  ${error.message}`);
    }
    await context.close();
  }
}

async function noScript(browser, site) {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(`${site.origin}/`);
  const text = await page.evaluate(() => document.body.innerText);
  check('with JavaScript off the page says it needs it', text.includes('precisa de JavaScript'), text);
  await page.close();
}

async function checks(browser, site, siteDir, shotDir) {
  site.dir = siteDir;
  await offlineReload(browser, site, siteDir);
  await installable(browser, site);
  await unloadable(browser, site, shotDir);
  await noScript(browser, site);
}

module.exports = { checks, siteFiles, watch };
