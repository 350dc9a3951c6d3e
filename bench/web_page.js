// The web page's time to its first frame in a headless Chromium: the page
// loaded afresh a few times, each in a browser context of its own, and the
// page's own note of when it put its first frame on the canvas (ms after
// the page's start). Prints one line: the median, with the fastest and the
// slowest load. For reading, not for asserting.
//
//   NODE_PATH=.../node_modules node bench/web_page.js SITE [CHROMIUM]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require(path.join(__dirname, '..', 'tools', 'web-server.js'));

const kLoads = 5;

async function main() {
  const site = path.resolve(process.argv[2]);
  const chromium = process.argv[3] || 'chromium';
  const server = serve({ folder: site, port: 0 });
  await new Promise((resolve) => server.once('listening', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'talvorin-bench-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                           userDataDir: profile });
  const times = [];
  try {
    for (let load = 0; load < kLoads; load += 1) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction(() => document.documentElement.dataset.firstFrameMs, { timeout: 30000 });
      times.push(Number(await page.evaluate(() => document.documentElement.dataset.firstFrameMs)));
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  times.sort((a, b) => a - b);
  console.log(`${times[Math.floor(kLoads / 2)].toFixed(0)} ms (median of ${kLoads} loads; ` +
              `${times[0].toFixed(0)} to ${times[kLoads - 1].toFixed(0)} ms)`);
}

main().catch((error) => {
  console.log(`failed: ${error.message.split('\n')[0]}`);
});
