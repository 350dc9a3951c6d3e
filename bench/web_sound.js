// The web page's audio after a silence, in a headless Chromium: the page
// suspends its audio a while after the last tone, and the next tone resumes
// it. Plays up to the first board, switches the frame's flashes off, then
// lets the audio rest a few times and each time presses a letter (the
// refusal tone), reading the page's own note of how long the resume took,
// from the tone asking for it to the context running. Prints one line: the
// median, with the fastest and the slowest. For reading, not for asserting.
//
//   NODE_PATH=.../node_modules node bench/web_sound.js SITE [CHROMIUM]
'use strict';

const path = require('path');
const { withSiteInBrowser } = require(path.join(__dirname, 'headless_site.js'));

const kResumes = 7;

async function waitUntil(page, what, test) {
  const deadline = Date.now() + 60000;
  for (;;) {
    const state = await page.evaluate(() => ({ text: window.talvorin ? window.talvorin.visibleText() : '',
                                               ...document.documentElement.dataset }));
    if (test(state)) return state;
    if (Date.now() > deadline) throw new Error(`no ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function main() {
  const times = [];
  const ran = await withSiteInBrowser(process.argv[2], process.argv[3] || 'chromium', {},
                                      async ({ browser, url }) => {
    const page = await browser.newPage();
    await page.goto(url);
    await waitUntil(page, 'title', (s) => s.text.includes('Type the Esc key to begin :'));
    await page.keyboard.press('Escape');
    await waitUntil(page, 'F7 prompt', (s) => s.text.includes('Type <F7> to start'));
    await page.keyboard.press('F7');
    await waitUntil(page, 'board', (s) => !s.text.includes('Type <F7> to start'));
    // The quarter-minute flashes sound tones of their own.
    await page.keyboard.press('F4');
    const state = await waitUntil(page, 'audio', (s) => s.soundStarted === 'yes' || s.sound);
    if (state.soundStarted !== 'yes') {
      console.log(`skipped: the browser did not let the audio run (${state.sound})`);
      return false;
    }
    for (let run = 0; run < kResumes; run += 1) {
      const rested = await waitUntil(page, 'rest', (s) => s.sound === 'suspended');
      const resumes = Number(rested.resumes || 0);
      await page.keyboard.press('KeyX');
      const woken = await waitUntil(page, 'resume', (s) => Number(s.resumes || 0) > resumes);
      times.push(Number(woken.resumeMs));
    }
    return true;
  });
  if (!ran || times.length === 0) return;
  times.sort((a, b) => a - b);
  console.log(`${times[Math.floor(times.length / 2)].toFixed(1)} ms (median of ${times.length} resumes; ` +
              `${times[0].toFixed(1)} to ${times[times.length - 1].toFixed(1)} ms)`);
}

main().catch((error) => {
  console.log(`failed: ${error.message.split('\n')[0]}`);
});
