// What the page tests share: the page's picture and text read back, the
// waits for what it shows, a screenshot's pixels, and the board solved by
// breadth-first search from what the page shows.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// The running test's name, for its lines: its script's own name.
const kTestName = path.basename(process.argv[1] || 'page_test', '.js');
const kSkip = 77;

function step(text) {
  console.log(`${kTestName}: ${text}`);
}

function requiredFolder(name) {
  const folder = process.env[name];
  if (!folder || !fs.existsSync(folder)) {
    console.error(`${kTestName}: ${name} must name a folder`);
    process.exit(1);
  }
  return path.resolve(folder);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(folder, name);
      if (fs.existsSync(file)) return file;
    }
  }
  return null;
}

// Where the browser is missing or cannot start: a skip on a developer's
// machine, a failure on CI.
function cannotStart(reason) {
  step(`Chromium cannot start here: ${reason}`);
  if (process.env.CI === 'true') {
    step('failing, since CI=true');
    process.exit(1);
  }
  step('skipped');
  process.exit(kSkip);
}

// A headless Chromium with a profile of its own under `output`, `extra`
// after the flags every page test uses; `server` is closed when none can
// start.
async function startBrowser(output, server, extra = []) {
  const chromium = findChromium();
  if (!chromium) {
    server.close();
    cannotStart('no chromium on PATH (tools/install-deps --test installs it)');
  }
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch (error) {
    step(`puppeteer-core is missing: ${error.message}`);
    server.close();
    process.exit(1);
  }
  const profile = fs.mkdtempSync(path.join(output, 'profile-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', ...extra];
  // Chromium's sandbox cannot run as root; the players' browsers keep theirs.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  try {
    const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                             userDataDir: profile, timeout: kPatienceMs });
    return { browser, profile };
  } catch (error) {
    server.close();
    cannotStart(error.message.split('\n')[0]);
  }
  return null;
}

// --- What the page shows -------------------------------------------------

const kPalette = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
                  '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];
const kYellow = kPalette[14];
const kBlue = kPalette[1];
const kBlack = kPalette[0];
const kCyan = kPalette[3];
const kRed = kPalette[4];
const kPictureWidth = 720;
const kPictureHeight = 400;

// The canvas's 720 x 400 picture, read back from the page.
async function picture(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('display');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  const pixels = Buffer.from(base64, 'base64');
  assert.strictEqual(pixels.length, kPictureWidth * kPictureHeight * 4, 'the canvas is 720 x 400');
  return pixels;
}

function colourAt(pixels, x, y) {
  const at = (y * kPictureWidth + x) * 4;
  return pixels.slice(at, at + 3).toString('hex');
}

// The colours of one scan line of a character cell: nine pixels in the
// 80-column mode (row and column from 1).
function cellLine(pixels, row, column, line) {
  const colours = [];
  for (let x = 0; x < 9; x += 1) {
    colours.push(colourAt(pixels, (column - 1) * 9 + x, (row - 1) * 16 + line));
  }
  return colours;
}

function cellColours(pixels, row, column) {
  const colours = new Set();
  for (let line = 0; line < 16; line += 1) {
    for (const colour of cellLine(pixels, row, column, line)) colours.add(colour);
  }
  return [...colours].sort();
}

// Nothing while the page's script has not yet come.
async function visibleRows(page) {
  const text = await page.evaluate(() => (window.talvorin ? window.talvorin.visibleText() : ''));
  return text.split('\n');
}

// The character at a cell of the visible page (row and column from 1).
function cell(rows, row, column) {
  return (rows[row - 1] || '').charAt(column - 1) || ' ';
}

function field(rows, row, column, width) {
  let text = '';
  for (let k = 0; k < width; k += 1) text += cell(rows, row, column + k);
  return text;
}

async function waitFor(page, what, test, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const rows = await visibleRows(page);
    if (test(rows)) return rows;
    if (Date.now() > deadline) {
      throw new Error(`no ${what} within ${timeout} ms; the page shows:\n${rows.join('\n')}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

function waitForText(page, text, timeout) {
  return waitFor(page, `"${text}"`, (rows) => rows.join('\n').includes(text), timeout);
}

async function dataset(page) {
  return page.evaluate(() => ({ ...document.documentElement.dataset }));
}

async function waitForDataset(page, what, test, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const data = await dataset(page);
    if (test(data)) return data;
    if (Date.now() > deadline) throw new Error(`${what} within ${timeout} ms: ${JSON.stringify(data)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// --- A screenshot's pixels -----------------------------------------------

// Decodes the 8-bit RGB or RGBA PNG that Chromium's screenshots are.
function decodePng(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    const body = png.slice(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.strictEqual(body[8], 8, 'an 8-bit screenshot');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, `a screenshot of colour type ${body[9]}`);
      assert.strictEqual(body[12], 0, 'a screenshot without interlacing');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.slice(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x += 1) {
      const left = x >= channels ? line[x - channels] : 0;
      const up = previous[x];
      const upLeft = x >= channels ? previous[x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[x] = (line[x] + predicted) & 0xff;
    }
    for (let x = 0; x < width; x += 1) line.copy(pixels, (y * width + x) * 3, x * channels, x * channels + 3);
    previous = line;
  }
  return { width, height, pixels };
}

// --- Solving the board ---------------------------------------------------

const kBlank = '█';
const kArrowKeys = { up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight' };

// The six board cells in reading order.
function board(rows) {
  let cells = '';
  for (const row of [9, 11]) for (const column of [18, 20, 22]) cells += cell(rows, row, column);
  return cells;
}

// Each arrow moves the letter opposite it into the blank, so the blank
// goes the other way: Up moves it down, Left moves it right.
function afterArrow(cells, arrow) {
  const at = cells.indexOf(kBlank);
  const row = Math.floor(at / 3);
  const column = at % 3;
  const to = { up: row === 0 ? at + 3 : -1, down: row === 1 ? at - 3 : -1,
               left: column < 2 ? at + 1 : -1, right: column > 0 ? at - 1 : -1 }[arrow];
  if (to < 0) return null;
  const next = [...cells];
  [next[at], next[to]] = [next[to], next[at]];
  return next.join('');
}

function solve(start, target) {
  const cameFrom = new Map([[start, null]]);
  const open = [start];
  while (open.length > 0) {
    const cells = open.shift();
    if (cells === target) {
      const arrows = [];
      for (let at = cells; cameFrom.get(at) !== null; at = cameFrom.get(at).from) {
        arrows.unshift(cameFrom.get(at).arrow);
      }
      return arrows;
    }
    for (const arrow of Object.keys(kArrowKeys)) {
      const next = afterArrow(cells, arrow);
      if (next !== null && !cameFrom.has(next)) {
        cameFrom.set(next, { from: cells, arrow });
        open.push(next);
      }
    }
  }
  return null;
}

// The built-in puzzle on the board: the one with the clue shown whose
// first five letters are the board's, from the checkout at `source`.
function answerFor(source, clue, cells) {
  const letters = [...cells.replace(kBlank, '')].sort().join('');
  const found = fs.readFileSync(path.join(source, 'data', 'puzzles.txt'), 'utf8')
    .split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => line.split('\t'))
    .filter(([answer, text]) => text === clue && [...answer.slice(0, 5)].sort().join('') === letters);
  assert.strictEqual(found.length, 1, `one built-in puzzle with the clue "${clue}" and ${letters}`);
  return found[0][0];
}

// A busy machine may start the browser, load a page or answer a call far
// more slowly than Puppeteer's defaults (30 seconds for a page) allow.
const kPatienceMs = 120000;
function patient(page) {
  page.setDefaultNavigationTimeout(kPatienceMs);
  page.setDefaultTimeout(kPatienceMs);
}
module.exports = {
  step,
  requiredFolder,
  findChromium,
  cannotStart,
  startBrowser,
  kPalette,
  kYellow,
  kBlue,
  kBlack,
  kCyan,
  kRed,
  kPictureWidth,
  kPictureHeight,
  picture,
  colourAt,
  cellLine,
  cellColours,
  visibleRows,
  cell,
  field,
  waitFor,
  waitForText,
  dataset,
  waitForDataset,
  decodePng,
  kBlank,
  kArrowKeys,
  board,
  afterArrow,
  solve,
  answerFor,
  kPatienceMs,
  patient,
};
