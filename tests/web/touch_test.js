// The game's web page on a phone-sized touch screen in a headless Chromium:
// the picture at the top with the keys of the page on view under it; the
// first tap both starting the sound and acting; a whole game played by
// taps alone (the title's prompt, <F7>, tiles beside the gap, the result's
// prompt) and one by swipes on the board; F10 through its key on the
// screen; the hand pointer over the cells a press acts on; the title's
// letters, shown at about half their pixels, keeping every column (the
// shown pixels against the font's own glyphs averaged over the area each
// shown pixel covers); and the picture as large as fits on its side, with
// the help behind a button. Screenshots of both ways up are kept in
// TALVORIN_WEB_OUTPUT.
//
// Environment: as page_test.js, and TALVORIN_GLYPH_TOOL (the glyph tool,
// which writes the font's glyph table).
'use strict';

const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const {
  step, requiredFolder, startBrowser, kPalette, kYellow, kBlack, visibleRows, field, waitFor,
  waitForText, dataset, waitForDataset, decodePng, kBlank, board, afterArrow, solve, answerFor,
  kPatienceMs, patient,
} = require('./page_kit.js');

const site = requiredFolder('TALVORIN_SITE');
const source = requiredFolder('TALVORIN_SOURCE');
const output = requiredFolder('TALVORIN_WEB_OUTPUT');
const { serve } = require(path.join(source, 'tools', 'web-server.js'));
for (const name of ['HOME', 'XDG_DATA_HOME']) {
  if (process.env[name]) fs.mkdirSync(process.env[name], { recursive: true });
}

const kPortrait = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const kLandscape = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const kRows = 25;
const kPlayKeys = ['Esc', 'F1', 'F2', 'F4', 'F5', 'F6', 'F9', 'F10', '←', '→', '↑', '↓'];

// --- Where things are on the page ----------------------------------------

async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('display').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, right: r.right,
             bottom: r.bottom };
  });
}

// The middle of a cell of the visible page, in the page's CSS pixels.
async function cellCentre(page, row, column) {
  const rows = await visibleRows(page);
  const columns = rows[0].length;
  const box = await canvasBox(page);
  return { x: box.left + ((column - 0.5) * box.width) / columns,
           y: box.top + ((row - 0.5) * box.height) / kRows };
}

async function tapCell(page, row, column) {
  const at = await cellCentre(page, row, column);
  await page.touchscreen.tap(at.x, at.y);
}

// Where `text` stands on the visible page, row and column from 1.
function find(rows, text) {
  for (let row = 1; row <= rows.length; row += 1) {
    const column = (rows[row - 1] || '').indexOf(text);
    if (column >= 0) return { row, column: column + 1 };
  }
  throw new Error(`"${text}" is not on the page:\n${rows.join('\n')}`);
}

async function tapText(page, text) {
  const at = find(await visibleRows(page), text);
  await tapCell(page, at.row, at.column + Math.floor(text.length / 2));
}

async function screenKeys(page) {
  return page.$$eval('#keys button', (buttons) => buttons.map((button) => {
    const r = button.getBoundingClientRect();
    return { name: button.textContent, top: r.top, height: r.height,
             shown: r.width > 0 && r.height > 0 };
  }));
}

async function waitForKeys(page, names) {
  const deadline = Date.now() + 30000;
  for (;;) {
    const keys = await screenKeys(page);
    if (JSON.stringify(keys.map((key) => key.name)) === JSON.stringify(names)) return keys;
    if (Date.now() > deadline) {
      throw new Error(`the keys ${names} on the screen: ${keys.map((key) => key.name)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// --- The board ---------------------------------------------------------

// The board's six cells, as board() reads them.
const kBoardCells = [[9, 18], [9, 20], [9, 22], [11, 18], [11, 20], [11, 22]];

// The cell of the tile that `arrow` slides into the gap.
function tileFor(cells, arrow) {
  const next = afterArrow(cells, arrow);
  return kBoardCells[next.indexOf(kBlank)];
}

// The board scrambled and the clock running.
function inPlay(rows) {
  return !rows.join('\n').includes('Type <F7> to start') && /^\d\d:\d\d$/.test(field(rows, 12, 33, 5));
}

function moves(rows) {
  return field(rows, 21, 19, 4).trim();
}

async function playGame(page, arrows, press) {
  let cells = board(await visibleRows(page));
  for (let made = 1; made <= arrows.length; made += 1) {
    await press(cells, arrows[made - 1]);
    cells = afterArrow(cells, arrows[made - 1]);
    if (made === arrows.length) break;
    const rows = await waitFor(page, `move ${made} counted`, (now) => moves(now) === String(made));
    assert.strictEqual(board(rows), cells, `move ${made} slides the tile the player meant`);
  }
}

function arrowsFor(rows) {
  const cells = board(rows);
  const clue = field(rows, 16, 9, 32).trim();
  const answer = answerFor(source, clue, cells);
  const arrows = solve(cells, answer.slice(0, 5) + kBlank);
  assert.ok(arrows && arrows.length > 0, `the board ${cells} can be solved`);
  step(`"${clue}": ${cells} to ${answer.slice(0, 5)}, ${arrows.length} moves`);
  return arrows;
}

// A tap on the tile the arrow slides; every other one with a finger that
// trembles over the tile's edge, less than a third of a tile, and stays a
// tap on the tile.
let taps = 0;
async function tapTile(page, cells, arrow) {
  const [row, column] = tileFor(cells, arrow);
  taps += 1;
  if (taps % 2 === 1) {
    await tapCell(page, row, column);
    return;
  }
  const at = await cellCentre(page, row, column);
  const box = await canvasBox(page);
  const cell = box.width / 40;
  await page.touchscreen.touchStart(at.x + 0.35 * cell, at.y);
  await page.touchscreen.touchMove(at.x + 0.5 * cell, at.y + 0.1 * cell);
  await page.touchscreen.touchMove(at.x + 0.65 * cell, at.y);
  await page.touchscreen.touchEnd();
}

// A finger drawn the way the arrow slides a tile, in a few moves, a little
// off straight; by turns most of a tile's way from the middle of the tile
// that moves, and less than half of it across the gap, where a tap does
// nothing: the finger comes up on the cell it went down on.
let swipes = 0;
async function swipeTile(page, cells, arrow) {
  swipes += 1;
  const long = swipes % 2 === 1;
  const [row, column] = long ? tileFor(cells, arrow) : kBoardCells[cells.indexOf(kBlank)];
  const from = await cellCentre(page, row, column);
  const box = await canvasBox(page);
  const tile = { x: box.width / 20, y: (box.height * 2) / kRows };
  const way = { up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0] }[arrow];
  const reach = long ? 0.8 : 0.4;
  if (!long) {
    // Four tenths of a cell behind the middle (a tile is two cells): the
    // finger comes up four tenths of a cell before it.
    from.x -= way[0] * tile.x * 0.2;
    from.y -= way[1] * tile.y * 0.2;
  }
  await page.touchscreen.touchStart(from.x, from.y);
  for (const share of [0.3, 0.7, 1]) {
    await page.touchscreen.touchMove(from.x + way[0] * tile.x * reach * share + way[1] * 2 * share,
                                     from.y + way[1] * tile.y * reach * share + way[0] * 2 * share);
  }
  await page.touchscreen.touchEnd();
}

// --- The letters at less than a pixel each ---------------------------------

// The font's glyphs as the glyph tool writes them: 256 codes of 16 rows,
// bit 7 the leftmost pixel.
function glyphTable() {
  const tool = process.env.TALVORIN_GLYPH_TOOL;
  assert.ok(tool && fs.existsSync(tool), 'TALVORIN_GLYPH_TOOL names the glyph tool');
  const file = path.join(output, 'touch-glyphs.cpp');
  childProcess.execFileSync(tool, ['-o', file]);
  const text = fs.readFileSync(file, 'utf8');
  const rows = [...text.matchAll(/\{(0x[0-9a-f]{2}(?:, 0x[0-9a-f]{2}){15})\}/g)]
    .map((match) => match[1].split(', ').map((hex) => parseInt(hex, 16)));
  assert.strictEqual(rows.length, 256, 'the glyph table has every code');
  return rows;
}

function rgb(hex) {
  return [0, 2, 4].map((at) => parseInt(hex.slice(at, at + 2), 16));
}

// A row of 80-column text cells as the text mode draws it: nine pixels a
// cell, the ninth blank for a letter; `text` is plain ASCII.
function drawnRow(glyphs, text, ink, paper) {
  const pixels = [];
  for (let line = 0; line < 16; line += 1) {
    const out = [];
    for (const character of text) {
      const bits = glyphs[character.charCodeAt(0)][line];
      for (let x = 0; x < 9; x += 1) out.push(x < 8 && (bits >> (7 - x)) & 1 ? ink : paper);
    }
    pixels.push(out);
  }
  return pixels;
}

// The colour a shown pixel covering [x0, x1) x [y0, y1) of `pixels` has
// when each source pixel counts by the area it shares with it.
function areaAverage(pixels, x0, x1, y0, y1) {
  const sum = [0, 0, 0];
  let area = 0;
  for (let y = Math.floor(y0); y < Math.ceil(y1); y += 1) {
    const tall = Math.min(y1, y + 1) - Math.max(y0, y);
    for (let x = Math.floor(x0); x < Math.ceil(x1); x += 1) {
      const part = tall * (Math.min(x1, x + 1) - Math.max(x0, x));
      if (part <= 0) continue;
      for (let c = 0; c < 3; c += 1) sum[c] += part * pixels[y][x][c];
      area += part;
    }
  }
  return sum.map((value) => value / area);
}

// The title's name on the screen shown at 390 pixels across, against the
// same letters averaged from the font: every shown pixel whose area lies
// within the word's cells follows the average closely, and every column of
// ink in the word leaves a mark, where sampling the nearest pixel drops
// about half of them.
async function checkReadableLetters(page) {
  const rows = await visibleRows(page);
  assert.strictEqual(rows[0].length, 80, 'the title is in 80 columns');
  const { row, column } = find(rows, 'TALVORIN');
  const text = field(rows, row, column - 1, 10);
  assert.strictEqual(text, ' TALVORIN ', 'the name stands between blanks');

  const file = path.join(output, 'phone-letters.png');
  await page.screenshot({ path: file });
  const shot = decodePng(fs.readFileSync(file));
  const box = await canvasBox(page);
  assert.ok(Number.isInteger(box.left) && Number.isInteger(box.top), `the canvas at whole pixels: ${JSON.stringify(box)}`);
  const shownAt = (x, y) => {
    const at = ((box.top + y) * shot.width + box.left + x) * 3;
    return [shot.pixels[at], shot.pixels[at + 1], shot.pixels[at + 2]];
  };
  const ink = rgb(kYellow);
  const drawn = drawnRow(glyphTable(), text, ink, rgb(kBlack));
  const left = (column - 2) * 9;
  const top = (row - 1) * 16;
  const across = 720 / box.width;
  const down = 400 / box.height;

  let compared = 0;
  let worst = 0;
  let nearestWorst = 0;
  const marked = new Set();
  for (let y = Math.ceil(top / down); (y + 1) * down <= top + 16; y += 1) {
    for (let x = Math.ceil(left / across); (x + 1) * across <= left + 90; x += 1) {
      const x0 = x * across - left;
      const y0 = y * down - top;
      const want = areaAverage(drawn, x0, x0 + across, y0, y0 + down);
      const got = shownAt(x, y);
      worst = Math.max(worst, ...got.map((value, c) => Math.abs(value - want[c])));
      const nearest = drawn[Math.floor(y0 + down / 2)][Math.floor(x0 + across / 2)];
      nearestWorst = Math.max(nearestWorst, ...nearest.map((value, c) => Math.abs(value - want[c])));
      compared += 1;
      if (got[0] + got[1] > 60) {
        for (let sx = Math.floor(x0); sx < Math.ceil(x0 + across); sx += 1) marked.add(sx);
      }
    }
  }
  step(`${compared} shown pixels of the name compared: at most ${worst} off the average ` +
       `(nearest sampling: ${nearestWorst})`);
  assert.ok(compared > 200, 'most of the name compared');
  assert.ok(nearestWorst > 60, 'the check tells nearest sampling from the average');
  assert.ok(worst <= 6, `the shown letters follow the average (${worst} off at worst)`);
  const inked = new Set();
  drawn.forEach((line) => line.forEach((colour, x) => {
    if (colour === ink) inked.add(x);
  }));
  const lost = [...inked].filter((x) => !marked.has(x));
  assert.ok(inked.size > 30, 'the name has ink');
  assert.deepStrictEqual(lost, [], 'every column of ink in the name shows');
}

// --- The test ------------------------------------------------------------

async function checkPortrait(page) {
  const box = await canvasBox(page);
  const data = await dataset(page);
  assert.strictEqual(data.touch, 'yes', 'the page knows it is on a touch screen');
  assert.strictEqual(data.sampling, 'averaged', 'fewer screen pixels than the picture\'s: averaged');
  assert.strictEqual(box.width * 3, box.height * 4, `the picture at 4:3: ${JSON.stringify(box)}`);
  assert.ok(box.width >= kPortrait.width - 4, `the picture as wide as the screen: ${box.width}`);
  assert.strictEqual(box.top, 0, 'the picture at the top');
  const rendered = await page.evaluate(() => {
    const canvas = document.getElementById('display');
    const style = getComputedStyle(canvas);
    return { width: canvas.width, height: canvas.height, border: style.borderTopWidth,
             padding: style.paddingTop };
  });
  assert.deepStrictEqual(rendered, { width: box.width, height: box.height, border: '0px',
                                     padding: '0px' },
                         'a canvas pixel for each pixel of the screen, and nothing inside its box');
  const keys = await waitForKeys(page, ['Esc']);
  assert.ok(keys[0].shown && keys[0].height >= 44, `the Esc key is shown, 44 px tall: ${JSON.stringify(keys)}`);
  assert.ok(keys[0].top >= box.bottom && keys[0].top < box.bottom + 16, 'the keys stand under the picture');
}

async function checkHand(page) {
  const rows = await visibleRows(page);
  const prompt = find(rows, 'Type the Esc key');
  const cursorAt = async (row, column) => {
    const at = await cellCentre(page, row, column);
    await page.mouse.move(at.x, at.y);
    return page.$eval('#display', (canvas) => getComputedStyle(canvas).cursor);
  };
  assert.strictEqual(await cursorAt(prompt.row, prompt.column + 3), 'pointer', 'a hand over the prompt');
  assert.notStrictEqual(await cursorAt(5, 3), 'pointer', 'no hand over the title\'s frame');

}

// Neither the wheel nor another button than the first is a press: the
// start prompt stays.
async function checkNoPresses(page) {
  const before = (await dataset(page)).presses;
  const prompt = find(await visibleRows(page), '<F7>');
  const at = await cellCentre(page, prompt.row, prompt.column + 1);
  await page.mouse.click(at.x, at.y, { button: 'right' });
  await page.mouse.click(at.x, at.y, { button: 'middle' });
  await page.mouse.move(at.x, at.y);
  await page.mouse.wheel({ deltaY: 120 });
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.strictEqual((await dataset(page)).presses, before, 'no press from the wheel or other buttons');
  assert.ok((await visibleRows(page)).join('\n').includes('Type <F7> to start'), 'the prompt stays');
}

async function checkLandscape(page) {
  await page.setViewport(kLandscape);
  await page.waitForFunction(() => document.getElementById('display').getBoundingClientRect().height > 300);
  const box = await canvasBox(page);
  assert.strictEqual(box.width * 3, box.height * 4, `the picture at 4:3: ${JSON.stringify(box)}`);
  assert.ok(box.height >= kLandscape.height - 3, `the picture takes the whole height: ${box.height}`);
  const help = async () => page.$eval('#help', (element) => {
    const style = getComputedStyle(element);
    return { shown: style.display !== 'none', inFlow: style.position === 'static' };
  });
  assert.deepStrictEqual(await help(), { shown: false, inFlow: false }, 'the help is put away');
  const keys = await screenKeys(page);
  assert.ok(keys.length > 0 && keys.every((key) => key.shown && key.height >= 44),
            `the keys beside the picture: ${JSON.stringify(keys)}`);
  await page.tap('#help-button');
  assert.strictEqual((await help()).shown, true, 'the button shows the help');
  await page.screenshot({ path: path.join(output, 'phone-landscape-help.png') });
  await page.tap('#help-button');
  assert.strictEqual((await help()).shown, false, 'and puts it away again');
  const file = path.join(output, 'phone-landscape.png');
  await page.screenshot({ path: file });
  step(`screenshot ${file}`);
}

// Where the screen has a pixel or more for each of the picture's, the
// picture's own pixels are shown, nearest-sampled: only the sixteen
// colours.
async function checkFinePixels(page) {
  await page.setViewport({ ...kPortrait, deviceScaleFactor: 2 });
  await waitForDataset(page, 'nearest sampling at two device pixels a pixel',
                       (d) => d.sampling === 'nearest');
  const canvas = await page.$eval('#display', (element) => ({
    width: element.width, height: element.height,
    rendering: getComputedStyle(element).imageRendering }));
  assert.deepStrictEqual(canvas, { width: 720, height: 400, rendering: 'pixelated' });
  const file = path.join(output, 'phone-portrait-dpr2.png');
  await page.screenshot({ path: file });
  const shot = decodePng(fs.readFileSync(file));
  const box = await canvasBox(page);
  const palette = new Set(kPalette);
  let outside = 0;
  for (let y = Math.ceil(box.top * 2); y < Math.floor(box.bottom * 2); y += 1) {
    for (let x = Math.ceil(box.left * 2); x < Math.floor(box.right * 2); x += 1) {
      const at = (y * shot.width + x) * 3;
      if (!palette.has(shot.pixels.slice(at, at + 3).toString('hex'))) outside += 1;
    }
  }
  assert.strictEqual(shot.width, kPortrait.width * 2, 'a screenshot in device pixels');
  assert.strictEqual(outside, 0, 'every shown pixel is one of the sixteen colours');
}

async function main() {
  const server = serve({ folder: site, port: 0 });
  await new Promise((resolve) => server.once('listening', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  // The sound waits for a gesture, as on a phone.
  const { browser, profile } = await startBrowser(output, server, ['--autoplay-policy=user-gesture-required']);
  const failures = [];
  const page = await browser.newPage();
  patient(page);
  page.on('pageerror', (error) => failures.push(`the page threw: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') step(`the page's console: ${message.text()}`);
  });
  try {
    await page.setViewport(kPortrait);
    await page.goto(url);
    step('the title on a phone held upright');
    await waitForText(page, 'Type the Esc key to begin :', 60000);
    await checkPortrait(page);
    await checkReadableLetters(page);
    await checkHand(page);
    const file = path.join(output, 'phone-portrait.png');
    await page.screenshot({ path: file });
    step(`screenshot ${file}`);

    step('the first tap starts the sound and answers the title');
    assert.notStrictEqual((await dataset(page)).soundStarted, 'yes', 'no sound before a gesture');
    await tapText(page, 'Type the Esc key');
    await waitForText(page, 'Type <F7> to start');
    await waitForDataset(page, 'the sound started by the tap', (d) => d.soundStarted === 'yes');
    await waitForKeys(page, ['F7']);
    await checkNoPresses(page);

    step('a game played by taps');
    await tapText(page, '<F7>');
    let rows = await waitFor(page, 'the clue and the clock', inPlay);
    await waitForKeys(page, kPlayKeys);
    // A new storage starts with the records F10 stores, for the first game
    // to beat.
    assert.strictEqual(field(rows, 16, 3, 5), '59:59', 'a new storage\'s speed record');
    assert.strictEqual(field(rows, 11, 3, 5).trim(), '999', 'a new storage\'s moves record');
    const playShot = path.join(output, 'phone-portrait-play.png');
    await page.screenshot({ path: playShot });
    step(`screenshot ${playShot}`);
    const tapped = arrowsFor(rows);
    await playGame(page, tapped, (cells, arrow) => tapTile(page, cells, arrow));
    await waitForText(page, 'RETURN key to PLAY AGAIN', 120000);
    await waitForKeys(page, ['Esc', 'Return']);
    await tapText(page, 'RETURN key to PLAY AGAIN');
    rows = await waitForText(page, 'Type <F7> to start');
    assert.strictEqual(field(rows, 11, 3, 5).trim(), String(tapped.length), 'the moves record');
    assert.notStrictEqual(field(rows, 16, 3, 5), '59:59', 'the game\'s speed record');
    await tapText(page, '<F7>');
    rows = await waitFor(page, 'the second board', inPlay);

    step('F10 through its key on the screen: the records reset on the play page');
    await page.tap(`#keys button:nth-child(${kPlayKeys.indexOf('F10') + 1})`);
    rows = await waitFor(page, 'the records reset', (now) => field(now, 16, 3, 5) === '59:59');
    assert.strictEqual(field(rows, 11, 3, 5).trim(), '999', 'the moves record reset');

    step('a game played by swipes');
    assert.strictEqual(moves(rows), '0', 'no move made yet');
    const swiped = arrowsFor(rows);
    await playGame(page, swiped, (cells, arrow) => swipeTile(page, cells, arrow));
    await waitForText(page, 'RETURN key to PLAY AGAIN', 120000);

    step('the phone on its side');
    await checkLandscape(page);
    await checkFinePixels(page);
    assert.ok(Number((await dataset(page)).presses) > tapped.length + swiped.length, 'presses counted');
    assert.deepStrictEqual(failures, []);
    step('passed');
  } catch (error) {
    step(`FAILED: ${error.stack || error}`);
    try {
      await page.screenshot({ path: path.join(output, 'touch-failure.png') });
      step(`the page as it failed: ${path.join(output, 'touch-failure.png')}`);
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
