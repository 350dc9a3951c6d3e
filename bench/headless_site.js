// The game's page for the bench's Chromium scripts: the site served on
// 127.0.0.1 and a headless Chromium with a profile of its own, both ended
// however the measuring ends.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require(path.join(__dirname, '..', 'tools', 'web-server.js'));

// Calls `measure({ browser, url, profile })` with the site at `url`.
// Without the background-networking flags the browser keeps asking hosts a
// closed network refuses; as root it runs only without its sandbox.
async function withSiteInBrowser(site, chromium, launchOptions, measure) {
  const server = serve({ folder: path.resolve(site), port: 0 });
  await new Promise((resolve) => server.once('listening', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'talvorin-bench-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser = null;
  try {
    browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                       userDataDir: profile, ...launchOptions });
    return await measure({ browser, url, profile });
  } finally {
    if (browser) await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

module.exports = { withSiteInBrowser };
