// The web page in a headless Chromium, for bench/run: its time to the first
// frame, and what the whole browser spends while the game's play page is
// left alone, beside the same browser showing a reference page.
//
// The first frame: the page loaded afresh a few times, each in a browser
// context of its own, and the page's own note of when it put its first
// frame on the canvas (ms after the page's start).
//
// The play page: the page driven as a player would (Esc at the title, the
// scramble, F7, F4 to switch the frame's flashes off), then nothing touched
// for a while, and the CPU time of every process of the browser (the
// scheduler's counts of all their threads). The reference is the least a
// page with a ticking clock must do: a 720 x 400 canvas, shown at the game's
// size, that puts a clock-sized rectangle (five cells of the 40-column mode,
// 90 x 16 pixels) once a second with putImageData. Game and reference take
// turns, each in a fresh context, so both see the same browser.
//
// Prints one figure a line, "name value", for bench/run to read:
// first_frame_ms, page_play_cpu_ms and reference_cpu_ms (one line per run).
// A failure prints "failed: why". For reading, not for asserting.
//
//   NODE_PATH=.../node_modules node bench/web_page.js SITE CHROMIUM [RUNS] [SECONDS]
'use strict';

const fs = require('fs');
const path = require('path');
const { withSiteInBrowser } = require(path.join(__dirname, 'headless_site.js'));

const kLoads = 5;
const kPatienceMs = 60000;
// Where the 40-column play page shows its clock: row 12, columns 33 to 37.
const kClock = { x: 32 * 18, y: 11 * 16, width: 5 * 18, height: 16 };

function sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

// --- The browser's processes -----------------------------------------------

function readText(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch (error) {
    return null;
  }
}

// Every process under the browser's own, and any that carries the profile's
// folder on its command line (a helper that was started away from the tree).
function browserProcesses(rootPid, profile) {
  const parents = new Map();
  const marked = new Set();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = readText(`/proc/${name}/stat`);
    if (stat === null) continue;
    // The command's name may hold spaces and brackets: the fields start after the last ')'.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(name), Number(fields[1]));
    const commandLine = readText(`/proc/${name}/cmdline`);
    if (commandLine !== null && commandLine.includes(profile)) marked.add(Number(name));
  }
  const found = new Set([rootPid, ...marked]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!found.has(pid) && found.has(parent)) {
        found.add(pid);
        grew = true;
      }
    }
  }
  return found;
}

// CPU nanoseconds of each process, all its threads together.
function cpuByProcess(rootPid, profile) {
  const cpu = new Map();
  for (const pid of browserProcesses(rootPid, profile)) {
    let tasks;
    try {
      tasks = fs.readdirSync(`/proc/${pid}/task`);
    } catch (error) {
      continue;
    }
    let total = 0;
    for (const task of tasks) {
      const schedstat = readText(`/proc/${pid}/task/${task}/schedstat`);
      if (schedstat !== null) total += Number(schedstat.split(' ')[0]);
    }
    cpu.set(pid, total);
  }
  return cpu;
}

// The browser's CPU over `seconds` of nothing done, in ms. A process that
// starts meanwhile counts whole; one that ends meanwhile is lost (neither
// happens on a page left alone).
async function browserCpuMs(rootPid, profile, seconds) {
  const before = cpuByProcess(rootPid, profile);
  await sleep(seconds * 1000);
  const after = cpuByProcess(rootPid, profile);
  let nanoseconds = 0;
  for (const [pid, total] of after) nanoseconds += total - (before.get(pid) || 0);
  return nanoseconds / 1e6;
}

// --- The pages -------------------------------------------------------------

async function visibleText(page) {
  return page.evaluate(() => window.talvorin.visibleText());
}

async function waitForText(page, what, test) {
  const deadline = Date.now() + kPatienceMs;
  for (;;) {
    const text = await visibleText(page);
    if (test(text)) return text;
    if (Date.now() > deadline) throw new Error(`no ${what}; the page shows:\n${text}`);
    await sleep(50);
  }
}

// The game's play page with the flashes off; returns the canvas's size on the page.
async function gameAtPlay(context, url) {
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.firstFrameMs,
                             { timeout: kPatienceMs });
  await page.keyboard.press('Escape');
  await waitForText(page, 'the scramble\'s end', (text) => text.includes('Type <F7> to start'));
  await page.keyboard.press('F7');
  await waitForText(page, 'the clue and the clock', (text) =>
    !text.includes('Type <F7> to start') && /\d\d:\d\d/.test(text));
  // The clue's tones and the first flash play before the next key is read.
  await sleep(1000);
  await page.keyboard.press('F4');
  await waitForText(page, 'the flashes switched off', (text) => /FRAME +OFF/.test(text));
  return page.evaluate(() => {
    const canvas = document.getElementById('display');
    return { width: canvas.style.width, height: canvas.style.height };
  });
}

function referencePage(size) {
  return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: #000; }
body { display: flex; align-items: center; justify-content: center; }
canvas { width: ${size.width}; height: ${size.height}; image-rendering: pixelated; }
</style></head><body><canvas id="display" width="720" height="400"></canvas><script>
const context = document.getElementById('display').getContext('2d', { alpha: false });
context.fillStyle = '#000';
context.fillRect(0, 0, 720, 400);
const clock = context.createImageData(${kClock.width}, ${kClock.height});
let second = 0;
setInterval(() => {
  second += 1;
  for (let at = 0; at < clock.data.length; at += 4) {
    const lit = ((at / 4 + second) % 7) < 3;
    clock.data[at] = lit ? 255 : 0;
    clock.data[at + 1] = lit ? 255 : 0;
    clock.data[at + 2] = lit ? 85 : 0;
    clock.data[at + 3] = 255;
  }
  context.putImageData(clock, ${kClock.x}, ${kClock.y});
}, 1000);
</script></body></html>`;
}

async function main() {
  const chromium = process.argv[3] || 'chromium';
  const runs = Number(process.argv[4] || 3);
  const seconds = Number(process.argv[5] || 20);
  await withSiteInBrowser(process.argv[2], chromium, { timeout: kPatienceMs },
                          async ({ browser, url, profile }) => {
    const rootPid = browser.process().pid;
    for (let load = 0; load < kLoads; load += 1) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction(() => document.documentElement.dataset.firstFrameMs,
                                 { timeout: kPatienceMs });
      const ms = Number(await page.evaluate(() => document.documentElement.dataset.firstFrameMs));
      console.log(`first_frame_ms ${ms.toFixed(1)}`);
      await context.close();
    }
    for (let run = 0; run < runs; run += 1) {
      let context = await browser.createBrowserContext();
      const size = await gameAtPlay(context, url);
      await sleep(1000);
      console.log(`page_play_cpu_ms ${(await browserCpuMs(rootPid, profile, seconds)).toFixed(1)}`);
      await context.close();

      context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 1000, height: 800 });
      await page.setContent(referencePage(size));
      await sleep(2000);
      console.log(`reference_cpu_ms ${(await browserCpuMs(rootPid, profile, seconds)).toFixed(1)}`);
      await context.close();
    }
  });
}

main().catch((error) => {
  console.log(`failed: ${error.message.split('\n')[0]}`);
  process.exit(1);
});
