// The game's page as an installable, offline page, in a headless Chromium:
// the service worker caches every file of the site under the name the
// build gave it, and controls the page after a reload; with the network
// off, a reload still plays; Chromium reads the manifest without errors
// and finds the page installable; and a site rebuilt with one file changed
// gets a new cache name, which replaces the old on the next visit, its
// worker taking over only once the page's game has loaded. The site is
// served from a folder of the host, not its root.
//
// Environment: TALVORIN_SITE (the built page), TALVORIN_SOURCE (the
// checkout), TALVORIN_CMAKE (cmake, to write the changed site's worker),
// TALVORIN_WEB_OUTPUT (a folder of its own for the site's copy and the
// browser's profile), NODE_PATH (puppeteer-core), CHROMIUM (optional).
// Exits 0 when every check passed, 1 when one failed, 77 when no Chromium
// can start here (1 under CI=true).
'use strict';

const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  step, requiredFolder, startBrowser, visibleRows, field, waitFor, waitForText, patient,
} = require('./page_kit.js');

const kWorker = 'talvorin-worker.js';
const site = requiredFolder('TALVORIN_SITE');
const source = requiredFolder('TALVORIN_SOURCE');
const output = requiredFolder('TALVORIN_WEB_OUTPUT');
const cmake = process.env.TALVORIN_CMAKE || 'cmake';
const { serve } = require(path.join(source, 'tools', 'web-server.js'));
for (const name of ['HOME', 'XDG_DATA_HOME']) {
  if (process.env[name]) fs.mkdirSync(process.env[name], { recursive: true });
}

// --- The site on disk ----------------------------------------------------

// Every file of a site but its worker, as the folder's own addresses.
function siteFiles(folder) {
  const files = [];
  const walk = (at) => {
    for (const entry of fs.readdirSync(path.join(folder, at), { withFileTypes: true })) {
      const name = at ? `${at}/${entry.name}` : entry.name;
      if (entry.isDirectory()) walk(name);
      else if (name !== kWorker) files.push(name);
    }
  };
  walk('');
  return files.sort();
}

// The cache name the build wrote into a site's worker.
function cacheNameOf(folder) {
  const found = /const kCache = '(talvorin-[0-9a-f]{16})';/.exec(
    fs.readFileSync(path.join(folder, kWorker), 'utf8'));
  assert.ok(found, `${folder}/${kWorker} names its cache`);
  return found[1];
}

// The same site, rebuilt with its page changed: the marker shows which
// version the browser shows, and the worker is written again as the build
// writes it.
function changeSite(folder) {
  const page = path.join(folder, 'index.html');
  const html = fs.readFileSync(page, 'utf8');
  assert.ok(html.includes('</head>'));
  fs.writeFileSync(page, html.replace('</head>', '<meta name="talvorin-build" content="second">\n</head>'));
  childProcess.execFileSync(cmake, [`-DSITE=${folder}`,
                                    `-DTEMPLATE=${path.join(source, 'faces', 'web', 'talvorin-worker.js.in')}`,
                                    '-P', path.join(source, 'faces', 'web', 'offline_site.cmake')]);
}

// --- What the page shows -------------------------------------------------

async function waitUntil(what, test, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const got = await test();
    if (got.done) return got.value;
    if (Date.now() > deadline) throw new Error(`${what} within ${timeout} ms: ${JSON.stringify(got.value)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

// The addresses one cache holds, relative to the page's folder.
function cachedFiles(page, name) {
  return page.evaluate(async (cacheName) => {
    const cache = await caches.open(cacheName);
    const base = new URL('./', location.href).href;
    return (await cache.keys()).map((request) => request.url.slice(base.length) || './').sort();
  }, name);
}

function controller(page) {
  return page.evaluate(() => {
    const worker = navigator.serviceWorker.controller;
    return worker ? new URL(worker.scriptURL).pathname : null;
  });
}

function buildMarker(page) {
  return page.evaluate(() => {
    const meta = document.querySelector('meta[name="talvorin-build"]');
    return meta ? meta.content : null;
  });
}

// The title, then Esc, F7 and one move on the board: the page plays.
async function playOneMove(page) {
  await waitForText(page, 'Type the Esc key to begin :', 60000);
  await page.keyboard.press('Escape');
  await waitForText(page, 'Type <F7> to start');
  await page.keyboard.press('F7');
  const rows = await waitFor(page, 'the clue and the clock', (now) =>
    !now.join('\n').includes('Type <F7> to start') && /^\d\d:\d\d$/.test(field(now, 12, 33, 5)));
  // Up moves the tile under the blank into it; Down the one over it.
  const blankOnTop = [18, 20, 22].some((column) => field(rows, 9, column, 1) === '█');
  await page.keyboard.press(blankOnTop ? 'ArrowUp' : 'ArrowDown');
  await waitFor(page, 'the move counted', (now) => field(now, 21, 19, 4).trim() === '1');
}

// The page's registration script, run against a stand-in for the browser's
// worker container: a new version's worker is told to take over once the
// page's game has loaded (data-state past "loading"), and not before, since
// the page may still be fetching the old version's module. Each case starts
// the script afresh with the page's state and the registration's workers,
// then takes steps: "state:S" sets the page's state, "installed" finishes
// the worker being installed, "found" has the browser find a new version.
// After each step, the messages the workers got so far.
const kTakeOverCases = [
  ['a waiting worker, the game loading', { state: 'loading', waiting: true },
   [['', []], ['state:playing', ['take-over']]]],
  ['a waiting worker, before the page\'s script', { waiting: true },
   [['', []], ['state:loading', []], ['state:ended', ['take-over']]]],
  ['a worker installing, the game playing', { state: 'playing', installing: true },
   [['', []], ['installed', ['take-over']]]],
  ['the first worker, installed while the game loads', { state: 'loading', installing: true },
   [['installed', []], ['state:failed', ['take-over']]]],
  ['a version found later', { state: 'playing' },
   [['', []], ['found', []], ['installed', ['take-over']]]],
];

async function checkTakeOverWaitsForTheGame(browser, url) {
  const page = await browser.newPage();
  try {
    await page.goto(`${url}manifest.json`);
    const script = fs.readFileSync(path.join(source, 'faces', 'web', 'page', 'talvorin-offline.js'), 'utf8');
    for (const [what, start, steps] of kTakeOverCases) {
      const got = await page.evaluate(async (text, begin, actions) => {
        const root = document.documentElement;
        delete root.dataset.state;
        if (begin.state) root.dataset.state = begin.state;
        const told = [];
        const makeWorker = (state) => {
          const listeners = [];
          return {
            state,
            postMessage: (message) => told.push(message),
            addEventListener: (type, listener) => { if (type === 'statechange') listeners.push(listener); },
            become(next) { this.state = next; listeners.forEach((listener) => listener()); },
          };
        };
        const found = [];
        const registration = {
          waiting: begin.waiting ? makeWorker('installed') : null,
          installing: begin.installing ? makeWorker('installing') : null,
          addEventListener: (type, listener) => { if (type === 'updatefound') found.push(listener); },
        };
        Object.defineProperty(navigator, 'serviceWorker', {
          configurable: true, value: { register: () => Promise.resolve(registration) },
        });
        const settle = () => new Promise((resolve) => setTimeout(resolve, 20));
        (0, eval)(text);
        const seen = [];
        for (const action of actions) {
          if (action.startsWith('state:')) root.dataset.state = action.slice(6);
          else if (action === 'installed') registration.installing.become('installed');
          else if (action === 'found') {
            registration.installing = makeWorker('installing');
            found.forEach((listener) => listener());
          }
          await settle();
          seen.push([...told]);
        }
        return seen;
      }, script, start, steps.map(([action]) => action));
      assert.deepStrictEqual(got, steps.map(([, told]) => told), `take-over: ${what}`);
    }
  } finally {
    await page.close();
  }
}

// --- The test ------------------------------------------------------------

async function checkManifest(page) {
  const session = await page.createCDPSession();
  const got = await session.send('Page.getAppManifest');
  assert.deepStrictEqual(got.errors, [], 'Chromium reads the manifest without errors');
  assert.ok(got.url.endsWith('/manifest.json'), `the page links its manifest: ${got.url}`);
  // Relative to the manifest: the app is the site's folder, wherever it is.
  assert.strictEqual(got.parsed && got.parsed.scope, new URL('./', page.url()).href, 'the app\'s scope');
  const manifest = JSON.parse(got.data);
  assert.strictEqual(manifest.name, 'TALVORIN');
  assert.strictEqual(manifest.short_name, 'TALVORIN');
  assert.strictEqual(manifest.display, 'standalone');
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  assert.deepStrictEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);

  // Each icon is a picture of the size it claims.
  const sizes = await page.evaluate((icons) => Promise.all(icons.map(async (icon) => {
    const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
    return `${bitmap.width}x${bitmap.height}`;
  })), manifest.icons);
  assert.deepStrictEqual(sizes, ['192x192', '512x512'], 'the icons as drawn');

  const installable = await session.send('Page.getInstallabilityErrors');
  assert.deepStrictEqual(installable.installabilityErrors, [], 'Chromium finds the page installable');
  await session.detach();
}

async function main() {
  // A copy of the site, to be rebuilt with a change later, in a folder of
  // the host as a player's host may put it.
  const host = path.join(output, 'host');
  const copy = path.join(host, 'games', 'talvorin');
  fs.rmSync(host, { recursive: true, force: true });
  fs.cpSync(site, copy, { recursive: true });
  const firstCache = cacheNameOf(copy);

  const server = serve({ folder: host, port: 0 });
  const served = [];
  server.on('request', (request) => served.push(request.url));
  await new Promise((resolve) => server.once('listening', resolve));
  const url = `http://127.0.0.1:${server.address().port}/games/talvorin/`;
  const worker = `/games/talvorin/${kWorker}`;
  const { browser, profile } = await startBrowser(output, server);
  const failures = [];
  const page = await browser.newPage();
  patient(page);
  page.on('pageerror', (error) => failures.push(`the page threw: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') step(`the page's console: ${message.text()}`);
  });
  try {
    step('the first visit: the worker keeps the whole site');
    await page.goto(url);
    await waitForText(page, 'Type the Esc key to begin :', 60000);
    // The cache is there from the start of the install, filled by its end.
    await page.evaluate(() => navigator.serviceWorker.ready);
    assert.deepStrictEqual(await cacheNames(page), [firstCache]);
    assert.deepStrictEqual(await cachedFiles(page, firstCache), ['./', ...siteFiles(copy)].sort(),
                           'the cache holds every file of the site and the page\'s folder');

    step('the manifest');
    await checkManifest(page);

    step('a reload: the worker controls the page');
    await page.reload();
    await waitForText(page, 'Type the Esc key to begin :', 60000);
    assert.strictEqual(await controller(page), worker);

    step('offline: a reload loads and plays');
    await page.setOfflineMode(true);
    const servedOnline = served.length;
    await page.reload();
    await playOneMove(page);
    assert.strictEqual(await controller(page), worker);
    // The browser's own check for a new worker is no request of the page's,
    // and Chromium lets it through: the page asked for nothing.
    assert.deepStrictEqual(served.slice(servedOnline).filter((file) => file !== worker), [],
                           'the page took nothing from the server');
    await page.setOfflineMode(false);

    step('a new version\'s worker takes over only once the game has loaded');
    await checkTakeOverWaitsForTheGame(browser, url);

    step('a new version of the site');
    changeSite(copy);
    const secondCache = cacheNameOf(copy);
    assert.notStrictEqual(secondCache, firstCache, 'the changed site has a cache name of its own');
    await page.reload();
    await waitForText(page, 'Type the Esc key to begin :', 60000);
    assert.strictEqual(await buildMarker(page), null, 'this visit still shows the version it had');
    const names = await waitUntil('the new version in the only cache', async () => {
      const now = await cacheNames(page);
      return { done: now.length === 1 && now[0] === secondCache, value: now };
    });
    step(`caches now: ${names}`);
    assert.deepStrictEqual(await cachedFiles(page, secondCache), ['./', ...siteFiles(copy)].sort());

    step('the next visit shows the new version, offline too');
    await page.reload();
    await waitForText(page, 'Type the Esc key to begin :', 60000);
    assert.strictEqual(await buildMarker(page), 'second');
    await page.setOfflineMode(true);
    await page.reload();
    assert.strictEqual(await buildMarker(page), 'second');
    await playOneMove(page);
    assert.deepStrictEqual(await cacheNames(page), [secondCache]);
    await page.setOfflineMode(false);
    assert.deepStrictEqual(failures, []);
    step('passed');
  } catch (error) {
    step(`FAILED: ${error.stack || error}`);
    try {
      await page.screenshot({ path: path.join(output, 'failure.png') });
      step(`the page as it failed: ${path.join(output, 'failure.png')}`);
    } catch (ignored) {
      // The browser is gone too.
    }
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
