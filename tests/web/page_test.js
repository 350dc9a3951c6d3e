// The game's web page in a headless Chromium: the title's pixels as the PC
// colour text mode draws them, at 4:3 with crisp pixels; the keys the page
// keeps from the browser; a second tab that does not play; a storage that
// fails reaching the game's DISK NOT READY prompt; the audio suspended after
// a silence and resumed by a tone; a whole game solved by
// reading the board, its celebration and result, the end by Esc and a new
// start; the records a new storage starts with, and a reload that shows
// the records the first game set.
//
// Environment: TALVORIN_SITE (the built page), TALVORIN_SOURCE (the
// checkout), TALVORIN_WEB_OUTPUT (a folder for the screenshots and the
// browser's profile), NODE_PATH (puppeteer-core), CHROMIUM (optional: the
// browser; else the first chromium on PATH). Exits 0 when every check
// passed, 1 when one failed, 77 when no Chromium can start here (1 under
// CI=true, where a skipped browser test would hide a broken machine).
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');

const {
  step, requiredFolder, startBrowser, kPalette, kYellow, kBlue, kBlack, kCyan, kRed, kPictureWidth,
  kPictureHeight, picture, colourAt, cellLine, cellColours, visibleRows, field, waitFor,
  waitForText, dataset, waitForDataset, decodePng, kBlank, kArrowKeys, board, afterArrow, solve, answerFor, kPatienceMs, patient,
} = require('./page_kit.js');

const site = requiredFolder('TALVORIN_SITE');
const source = requiredFolder('TALVORIN_SOURCE');
const output = requiredFolder('TALVORIN_WEB_OUTPUT');
const { serve } = require(path.join(source, 'tools', 'web-server.js'));
for (const name of ['HOME', 'XDG_DATA_HOME']) {
  if (process.env[name]) fs.mkdirSync(process.env[name], { recursive: true });
}

// --- The test ------------------------------------------------------------

async function checkTitle(page) {
  const data = await waitForDataset(page, 'a first frame', (d) => Number(d.frames) >= 1, 60000);
  step(`time to the first frame: ${data.firstFrameMs} ms after the page's start`);
  await waitForText(page, 'Type the Esc key to begin :');

  const box = await page.evaluate(() => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const canvas = document.getElementById('display').getBoundingClientRect();
    return { screenWidth: screen.width, screenHeight: screen.height,
             width: canvas.width, height: canvas.height, left: canvas.left, top: canvas.top,
             rendering: getComputedStyle(document.getElementById('display')).imageRendering };
  });
  assert.strictEqual(box.width * 3, box.height * 4, `the screen is shown at 4:3: ${JSON.stringify(box)}`);
  const steps = Math.min(Math.floor(box.screenWidth / 4), Math.floor(box.screenHeight / 3));
  assert.strictEqual(box.width, steps * 4, 'the screen is as large as the window lets it be');
  assert.strictEqual(box.rendering, 'pixelated');

  const pixels = await picture(page);
  const palette = new Set(kPalette);
  let outside = 0;
  for (let y = 0; y < kPictureHeight; y += 1) {
    for (let x = 0; x < kPictureWidth; x += 1) if (!palette.has(colourAt(pixels, x, y))) outside += 1;
  }
  assert.strictEqual(outside, 0, 'every pixel is one of the sixteen colours');
  const checks = [
    ['row 1, column 1 stands outside the border', cellColours(pixels, 1, 1), [kBlack]],
    ['the border\'s corner is yellow on blue', cellColours(pixels, 1, 2), [kBlue, kYellow].sort()],
    ['the title\'s T is yellow on black', cellColours(pixels, 2, 37), [kBlack, kYellow].sort()],
    ['the instructions are red on black', cellColours(pixels, 16, 6), [kBlack, kRed].sort()],
    ['the prompt is cyan on black', cellColours(pixels, 23, 6), [kBlack, kCyan].sort()],
  ];
  for (const [what, got, want] of checks) assert.deepStrictEqual(got, want, what);
  // A line-drawing piece reaches into the ninth column; a letter does not.
  assert.deepStrictEqual(cellLine(pixels, 1, 3, 0), Array(9).fill(kBlue), 'the border\'s top line');
  const fullLines = [...Array(16).keys()]
    .filter((line) => cellLine(pixels, 1, 3, line).every((colour) => colour === kYellow));
  assert.ok(fullLines.length >= 2, 'the double line runs through all nine columns of its cell');
  for (let line = 0; line < 16; line += 1) {
    assert.strictEqual(cellLine(pixels, 2, 37, line)[8], kBlack, 'a letter\'s ninth column is blank');
  }

  // The cursor after the prompt blinks: scan lines 2 to 10 of its cell,
  // now in one colour, now not there.
  const seen = new Set();
  const deadline = Date.now() + 30000;
  while (seen.size < 2 && Date.now() < deadline) {
    const now = await picture(page);
    const lines = [...Array(16).keys()].map((line) => cellLine(now, 23, 33, line));
    const shape = lines.slice(2, 11).flat();
    const rest = [...lines.slice(0, 2), ...lines.slice(11)].flat();
    assert.ok(rest.every((colour) => colour === kBlack), 'the cursor covers scan lines 2 to 10 only');
    if (shape.every((colour) => colour === kBlack)) seen.add('off');
    else if (shape.every((colour) => colour === shape[0])) seen.add('on');
    else assert.fail(`the cursor is half drawn: ${shape}`);
  }
  assert.strictEqual(seen.size, 2, `the cursor blinks (seen: ${[...seen]})`);
}

// Screenshots are taken as the browser shows the page: the canvas area of
// one holds nothing but the sixteen colours, so the scaling is crisp.
async function screenshot(page, name) {
  const file = path.join(output, name);
  await page.screenshot({ path: file });
  const shot = decodePng(fs.readFileSync(file));
  const box = await page.evaluate(() => {
    const r = document.getElementById('display').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const palette = new Set(kPalette);
  let blurred = 0;
  for (let y = Math.ceil(box.top); y < Math.floor(box.top + box.height); y += 1) {
    for (let x = Math.ceil(box.left); x < Math.floor(box.left + box.width); x += 1) {
      const at = (y * shot.width + x) * 3;
      if (!palette.has(shot.pixels.slice(at, at + 3).toString('hex'))) blurred += 1;
    }
  }
  assert.strictEqual(blurred, 0, `${name}: every pixel of the screen is one of the sixteen colours`);
  step(`screenshot ${file}`);
}

// The browser's shortcuts are kept from it where the game uses the key:
// dispatchEvent answers false for a cancelable keydown whose default the
// page prevented. (Puppeteer's own presses never reach the shortcuts.)
async function checkKeptKeys(page) {
  const cases = [
    ['F5', 'F5', {}, true], ['Tab', 'Tab', {}, true], ['F1', 'F1', {}, true],
    ['ArrowLeft', 'ArrowLeft', { altKey: true }, true], [' ', 'Space', {}, true],
    ['F11', 'F11', {}, false], ['F12', 'F12', {}, false], ['r', 'KeyR', { ctrlKey: true }, false],
  ];
  const got = await page.evaluate((list) => list.map(([key, code, extra]) => !document.body.dispatchEvent(
    new KeyboardEvent('keydown', { key, code, cancelable: true, bubbles: true, ...extra }))), cases);
  cases.forEach(([key, , extra], k) => {
    assert.strictEqual(got[k], cases[k][3], `${JSON.stringify(extra)} ${key} kept from the browser`);
  });
}


// A while after the last tone the page stops its wave and suspends its
// audio, which then costs the browser nothing; the next tone resumes it. In
// play a letter key has no use and sounds the refusal tone.
async function checkSoundRests(page) {
  if ((await dataset(page)).soundStarted !== 'yes') {
    step('the browser did not let the audio run: no rest to see');
    return;
  }
  step('the audio rests after the tones, and a tone wakes it');
  const rested = await waitForDataset(page, 'the audio suspended after a silence',
                                      (d) => d.sound === 'suspended');
  const resumes = Number(rested.resumes || 0);
  const tones = Number(rested.tones || 0);
  await page.keyboard.press('KeyX');
  const woken = await waitForDataset(page, 'the audio running again for the refusal tone', (d) =>
    d.sound === 'running' && Number(d.resumes || 0) > resumes && Number(d.tones || 0) > tones);
  step(`resumed for a tone in ${woken.resumeMs} ms`);
  await waitForDataset(page, 'the audio suspended again after the tone', (d) => d.sound === 'suspended');
}

async function checkSecondTab(browser, url) {
  const second = await browser.newPage();
  patient(second);
  await second.goto(url);
  const data = await waitForDataset(second, 'the second tab\'s notice', (d) => d.state === 'elsewhere');
  assert.strictEqual(data.frames, undefined, 'the second tab draws no game');
  const notice = await second.$eval('#status', (element) => element.textContent);
  assert.match(notice, /already open/);
  await second.close();
}

async function play(page, arrows) {
  for (let made = 1; made <= arrows.length; made += 1) {
    await page.keyboard.press(kArrowKeys[arrows[made - 1]]);
    // The winning move goes straight on to the celebration.
    if (made === arrows.length) break;
    await waitFor(page, `move ${made} counted`, (rows) => field(rows, 21, 19, 4).trim() === String(made));
  }
}

async function main() {
  const server = serve({ folder: site, port: 0 });
  await new Promise((resolve) => server.once('listening', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const { browser, profile } = await startBrowser(output, server);
  const failures = [];
  const page = await browser.newPage();
  patient(page);
  page.on('pageerror', (error) => failures.push(`the page threw: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') step(`the page's console: ${message.text()}`);
  });
  try {
    await page.setViewport({ width: 1000, height: 800 });
    await page.goto(url);
    step('the title');
    await checkTitle(page);
    await screenshot(page, 'title.png');
    await checkKeptKeys(page);
    await checkSecondTab(browser, url);

    step('Esc, the scramble, F7');
    await page.keyboard.press('Escape');
    await waitForText(page, 'Type <F7> to start');
    await page.keyboard.press('F7');
    const first = await waitFor(page, 'the clue and the clock', (now) =>
      !now.join('\n').includes('Type <F7> to start') && /^\d\d:\d\d$/.test(field(now, 12, 33, 5)));
    // A storage new to the game starts with the records F10 stores.
    assert.strictEqual(field(first, 11, 3, 5), '  999', 'a new storage\'s moves record');
    assert.strictEqual(field(first, 16, 3, 5), '59:59', 'a new storage\'s speed record');
    await screenshot(page, 'play.png');
    await checkSoundRests(page);

    step('F10 while the browser\'s storage fails: the DISK NOT READY prompt');
    const syncsBefore = Number((await dataset(page)).syncs || 0);
    await page.evaluate(() => {
      window.keptTransaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function () {
        throw new DOMException('the storage is gone', 'UnknownError');
      };
    });
    await page.keyboard.press('F10');
    await waitForText(page, 'DISK NOT READY');
    assert.strictEqual((await dataset(page)).storage, 'failed');
    await page.evaluate(() => {
      IDBDatabase.prototype.transaction = window.keptTransaction;
    });
    await page.keyboard.press('Enter');
    let rows = await waitFor(page, 'the prompt gone and the records reset', (now) =>
      !now.join('\n').includes('DISK NOT READY') && field(now, 16, 3, 5) === '59:59');
    const reset = await waitForDataset(page, 'both files synced', (d) =>
      d.storage === 'synced' && Number(d.syncs) >= syncsBefore + 2);
    step(`synced ${reset.syncs} times so far`);

    step('a whole game read off the board');
    const cells = board(rows);
    const clue = field(rows, 16, 9, 32).trim();
    const answer = answerFor(source, clue, cells);
    const arrows = solve(cells, answer.slice(0, 5) + kBlank);
    assert.ok(arrows && arrows.length > 0, `the board ${cells} can be solved`);
    step(`"${clue}": ${cells} to ${answer.slice(0, 5)}, ${arrows.length} moves`);
    await play(page, arrows);

    step('the celebration and the result');
    const celebrationStart = Date.now();
    const framesBefore = Number((await dataset(page)).frames);
    await waitForText(page, 'YOU HOLD TWO RECORDS', 120000);
    step(`celebration and result screen after ${Date.now() - celebrationStart} ms`);
    rows = await waitForText(page, 'RETURN key to PLAY AGAIN');
    await screenshot(page, 'result.png');
    const afterCelebration = await dataset(page);
    assert.ok(Number(afterCelebration.frames) > framesBefore + 20, 'the celebration blinks');
    step(`sound: ${afterCelebration.sound}, ${afterCelebration.tones || 0} tones given to the audio clock`);
    if (afterCelebration.soundStarted === 'yes') {
      assert.ok(Number(afterCelebration.tones) > 100, 'the celebration sounds');
    }

    step('Esc at the question: the records saved, the program ended');
    const syncsAtQuestion = Number(afterCelebration.syncs);
    await page.keyboard.press('Escape');
    await waitForDataset(page, 'the end with the records synced', (d) =>
      d.state === 'ended' && d.storage === 'synced' && Number(d.syncs) >= syncsAtQuestion + 2);
    const cleared = await picture(page);
    assert.ok(cleared.every((byte, k) => k % 4 === 3 || byte === 0), 'the screen is cleared');
    assert.match(await page.$eval('#status', (e) => e.textContent), /start it again/);
    assert.strictEqual((await visibleRows(page)).join(''), '', 'no game runs');

    step('a click starts the program again, and a second game plays');
    await page.mouse.click(500, 400);
    await waitForText(page, 'Type the Esc key to begin :');
    await page.keyboard.press('Escape');
    rows = await waitForText(page, 'Type <F7> to start');
    await page.keyboard.press('F7');
    rows = await waitFor(page, 'the second game', (now) => !now.join('\n').includes('Type <F7> to start'));
    const second = board(rows);
    const move = second.indexOf(kBlank) < 3 ? 'up' : 'down';
    await page.keyboard.press(kArrowKeys[move]);
    rows = await waitFor(page, 'the second game\'s move', (now) => field(now, 21, 19, 4).trim() === '1');
    assert.strictEqual(board(rows), afterArrow(second, move));

    step('Esc again, and a key starts the program again');
    await page.keyboard.press('Escape');
    await waitForDataset(page, 'the second end', (d) => d.state === 'ended');
    await page.keyboard.press('KeyX');
    await waitForText(page, 'Type the Esc key to begin :');

    step('a reload shows the records in the RECORDS box');
    await page.reload();
    await waitForText(page, 'Type the Esc key to begin :');
    await page.keyboard.press('Escape');
    rows = await waitForText(page, 'Type <F7> to start');
    assert.strictEqual(field(rows, 11, 3, 5).trim(), String(arrows.length), 'the moves record');
    assert.match(field(rows, 16, 3, 5), /^\d\d:\d\d$/, 'the speed record');
    assert.notStrictEqual(field(rows, 16, 3, 5), '59:59', 'the speed record is the game\'s');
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
