// The cost of showing the web page's picture smaller than its pixels, in a
// headless Chromium: the whole picture put on the canvas again, averaged
// over the area of each shown pixel on a phone 390 pixels wide, beside the
// same at two device pixels a CSS pixel, where the picture's own pixels are
// shown. Each redraw is a change of the screen's width the page fits
// itself to, so both include the same layout. Prints, for each of RUNS
// runs, the median of 21 redraws of each kind:
//
//   averaged_redraw_ms V
//   nearest_redraw_ms V
//
//   NODE_PATH=.../node_modules node bench/web_scaling.js SITE [CHROMIUM] [RUNS]
'use strict';

const path = require('path');
const { withSiteInBrowser } = require(path.join(__dirname, 'headless_site.js'));

const kRedraws = 21;

async function medianRedraw(page) {
  const times = await page.evaluate((count) => {
    const out = [];
    for (let k = 0; k < count; k += 1) {
      // Two widths four pixels apart: each redraw fits another size.
      document.documentElement.style.width = k % 2 ? '390px' : '386px';
      const start = performance.now();
      window.dispatchEvent(new Event('resize'));
      out.push(performance.now() - start);
    }
    return out;
  }, kRedraws);
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

async function main() {
  const runs = Number(process.argv[4] || 3);
  await withSiteInBrowser(process.argv[2], process.argv[3] || 'chromium', {}, async ({ browser, url }) => {
    const page = await browser.newPage();
    for (const [name, ratio] of [['averaged', 1], ['nearest', 2]]) {
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: ratio, isMobile: true,
                               hasTouch: true });
      await page.goto(url);
      await page.waitForFunction(() => window.talvorin.visibleText().includes('Type the Esc key'),
                                 { timeout: 60000 });
      const sampling = await page.evaluate(() => document.documentElement.dataset.sampling);
      if (sampling !== name) throw new Error(`the page samples ${sampling} at ${ratio}, not ${name}`);
      for (let run = 0; run < runs; run += 1) {
        console.log(`${name}_redraw_ms ${(await medianRedraw(page)).toFixed(2)}`);
      }
    }
  });
}

main().catch((error) => {
  console.log(`failed ${String(error.message || error).split('\n')[0]}`);
  process.exit(1);
});
