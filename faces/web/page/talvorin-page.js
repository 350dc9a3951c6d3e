// The page's half of the web face: the canvas, the keys, taps and swipes
// on the canvas, keys on the screen of a touch screen, the sound, the
// storage, one tab at a time, and starting the program again after it
// ends. The game's half calls it through Module.talvorinPage
// (faces/web/web_page.cpp); the page calls the game through the module's
// exports talvorin_key_down, talvorin_pointer_press, talvorin_screen_key
// and talvorin_visible_text. What a cell or a key means is the game's
// business: the page is only told, page by page, where a press acts (for
// the hand pointer) and which keys to put on the screen.
//
// The page tells how it stands on the <html> element, for whoever watches
// it (the tests): data-state (loading, playing, ended, elsewhere, failed),
// data-storage (loaded, none, syncing, synced, failed), data-syncs (syncs
// done), data-sound (the audio's state), data-sound-started (yes once the
// browser has let the audio run), data-tones (tones given to the audio
// clock), data-resumes and data-resume-ms (resumes after a rest, and how
// long the last one took from the tone that asked for it), data-frames and
// data-first-frame-ms, data-touch (yes on a touch screen), data-sampling
// (nearest, or averaged where the picture is shown smaller than its
// pixels) and data-presses (presses handed to the game).
'use strict';

(() => {
  const root = document.documentElement;
  const screenBox = document.getElementById('screen');
  const canvas = document.getElementById('display');
  const statusLine = document.getElementById('status');
  const keysRow = document.getElementById('keys');
  const helpButton = document.getElementById('help-button');
  const context = canvas.getContext('2d', { alpha: false });
  const kPictureWidth = 720;
  const kPictureHeight = 400;
  const kRows = 25;

  function setStatus(text) {
    statusLine.textContent = text;
  }

  function touchScreen() {
    return (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) ||
           navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  }

  // The largest 4:3 box of whole 4 x 3 steps that fits, as the window
  // face's letterbox. Upright, the box stands at the top, as wide as the
  // window, with the keys on the screen right under it.
  function fitScreen() {
    root.dataset.touch = touchScreen() ? 'yes' : 'no';
    screenBox.style.height = '';
    root.classList.remove('fitted');
    // (clientHeight would round a height of fractional lines up.)
    const space = screenBox.getBoundingClientRect();
    const steps = Math.max(1, Math.min(Math.floor(space.width / 4), Math.floor(space.height / 3)));
    canvas.style.width = `${steps * 4}px`;
    canvas.style.height = `${steps * 3}px`;
    if (window.matchMedia && window.matchMedia('(orientation: portrait)').matches) {
      root.classList.add('fitted');
      screenBox.style.height = `${steps * 3}px`;
    }
    sampleFor(steps * 4, steps * 3);
  }

  // A window moved to a screen of another pixel density keeps its size.
  function watchPixelRatio() {
    if (!window.matchMedia) return;
    window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener('change', () => {
        fitScreen();
        watchPixelRatio();
      }, { once: true });
  }

  // The picture, as the game last drew it, and how it is shown: pixel for
  // pixel where the screen gives each at least one of its own pixels, else
  // each shown pixel the average of the picture's area it covers, so that
  // no column of a letter is lost.
  const picturePixels = new Uint8ClampedArray(kPictureWidth * kPictureHeight * 4);
  const pictureImage = new ImageData(picturePixels, kPictureWidth, kPictureHeight);
  let shown = null;  // { width, height, across, down } while averaged

  // For each of `to` shown pixels, the picture's pixels (of `from`) it
  // covers, from pixel[first[t]] on for count[t] of them, and the share of
  // each in share[].
  function coverage(from, to) {
    const step = from / to;
    const first = new Int32Array(to);
    const count = new Int32Array(to);
    const pixel = [];
    const share = [];
    for (let t = 0; t < to; t += 1) {
      const begin = t * step;
      const end = (t + 1) * step;
      first[t] = pixel.length;
      for (let p = Math.floor(begin); p < Math.min(from, Math.ceil(end)); p += 1) {
        const part = Math.min(end, p + 1) - Math.max(begin, p);
        if (part > 1e-9) {
          pixel.push(p);
          share.push(part / step);
        }
      }
      count[t] = pixel.length - first[t];
    }
    return { first, count, pixel: Int32Array.from(pixel), share: Float32Array.from(share) };
  }

  function sampleFor(cssWidth, cssHeight) {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(cssWidth * ratio));
    const height = Math.max(1, Math.round(cssHeight * ratio));
    if (width >= kPictureWidth && height >= kPictureHeight) {
      if (shown === null && canvas.width === kPictureWidth && canvas.height === kPictureHeight &&
          root.dataset.sampling === 'nearest') return;
      shown = null;
      root.dataset.sampling = 'nearest';
      canvas.width = kPictureWidth;
      canvas.height = kPictureHeight;
    } else {
      if (shown !== null && shown.width === width && shown.height === height) return;
      shown = { width, height, across: coverage(kPictureWidth, width),
                down: coverage(kPictureHeight, height) };
      root.dataset.sampling = 'averaged';
      canvas.width = width;
      canvas.height = height;
    }
    drawPicture(0, 0, kPictureWidth, kPictureHeight);
  }

  // Puts a part of the picture on the canvas, as it is shown. Averaged, in
  // two passes: across, the picture's lines under the part into `lines`,
  // then down those into the shown pixels.
  let lines = new Float32Array(0);
  function drawPicture(left, top, width, height) {
    if (shown === null) {
      context.putImageData(pictureImage, 0, 0, left, top, width, height);
      return;
    }
    const { across, down } = shown;
    const x0 = Math.floor((left * shown.width) / kPictureWidth);
    const x1 = Math.min(shown.width, Math.ceil(((left + width) * shown.width) / kPictureWidth));
    const y0 = Math.floor((top * shown.height) / kPictureHeight);
    const y1 = Math.min(shown.height, Math.ceil(((top + height) * shown.height) / kPictureHeight));
    if (x1 <= x0 || y1 <= y0) return;
    const wide = x1 - x0;
    const lineFrom = down.pixel[down.first[y0]];
    const lineTo = down.pixel[down.first[y1 - 1] + down.count[y1 - 1] - 1] + 1;
    const needed = (lineTo - lineFrom) * wide * 3;
    if (lines.length < needed) lines = new Float32Array(needed);
    let at = 0;
    for (let line = lineFrom; line < lineTo; line += 1) {
      const row = line * kPictureWidth * 4;
      for (let x = x0; x < x1; x += 1) {
        let red = 0;
        let green = 0;
        let blue = 0;
        for (let k = across.first[x], end = k + across.count[x]; k < end; k += 1) {
          const p = row + across.pixel[k] * 4;
          const part = across.share[k];
          red += part * picturePixels[p];
          green += part * picturePixels[p + 1];
          blue += part * picturePixels[p + 2];
        }
        lines[at] = red;
        lines[at + 1] = green;
        lines[at + 2] = blue;
        at += 3;
      }
    }
    const out = context.createImageData(wide, y1 - y0);
    const data = out.data;
    at = 0;
    for (let y = y0; y < y1; y += 1) {
      const firstTap = down.first[y];
      const taps = down.count[y];
      for (let x = 0; x < wide; x += 1) {
        let red = 0;
        let green = 0;
        let blue = 0;
        for (let k = firstTap; k < firstTap + taps; k += 1) {
          const q = ((down.pixel[k] - lineFrom) * wide + x) * 3;
          const part = down.share[k];
          red += part * lines[q];
          green += part * lines[q + 1];
          blue += part * lines[q + 2];
        }
        // (The clamped array rounds to the nearest.)
        data[at] = red;
        data[at + 1] = green;
        data[at + 2] = blue;
        data[at + 3] = 255;
        at += 4;
      }
    }
    context.putImageData(out, x0, y0);
  }

  // Waits: the game's waits end after their time (none for a negative
  // time: only a key ends it) or at the next key.
  let wake = null;
  function wait(milliseconds) {
    return new Promise((resolve) => {
      let timer = null;
      const done = () => {
        if (timer !== null) clearTimeout(timer);
        if (wake === done) wake = null;
        resolve();
      };
      if (milliseconds >= 0) timer = setTimeout(done, milliseconds);
      wake = done;
    });
  }

  // Frames: the parts of the game's picture that changed are read where it
  // lies in the module's memory, kept, and put on the canvas.
  let frames = 0;
  function frame(buffer, offset, width, height, areas) {
    const pixels = new Uint8ClampedArray(buffer, offset, width * height * 4);
    for (let i = 0; i + 3 < areas.length; i += 4) {
      const [left, top, w, h] = [areas[i], areas[i + 1], areas[i + 2], areas[i + 3]];
      for (let y = top; y < top + h; y += 1) {
        const from = (y * width + left) * 4;
        picturePixels.set(pixels.subarray(from, from + w * 4), (y * kPictureWidth + left) * 4);
      }
      drawPicture(left, top, w, h);
    }
    frames += 1;
    root.dataset.frames = String(frames);
    if (frames === 1) root.dataset.firstFrameMs = performance.now().toFixed(1);
  }
  function clearScreen() {
    for (let p = 0; p < picturePixels.length; p += 4) {
      picturePixels[p] = 0;
      picturePixels[p + 1] = 0;
      picturePixels[p + 2] = 0;
      picturePixels[p + 3] = 255;
    }
    drawPicture(0, 0, kPictureWidth, kPictureHeight);
  }

  // Sound: a square wave whose frequency and loudness are changed at the
  // times the game's tones give, so that a run of tones is gapless. The
  // browser lets it sound only after a key press or a click (Esc may not
  // count), so every one of them tries to start it; until it runs the tones
  // pass in silence, timed by the game all the same. A running context keeps
  // the browser's audio service rendering even silence, so a while after the
  // last tone has ended the wave is stopped and the context suspended; the
  // next tone resumes it and starts a new wave.
  const kAmplitude = 0.25;
  const kFadeSeconds = 0.002;
  const kLowestFrequency = 20;
  // How far ahead of the audio clock a tone due now is put.
  const kLeadSeconds = 0.01;
  // How long the sound stays ready after the last tone's end, for a tone
  // that follows soon: longer than the game's pauses within a run of tones.
  const kRestAfterMs = 1000;
  let audio = null;
  let started = false;  // the context has run: the browser lets it
  let oscillator = null;
  let loudness = null;
  // The last tone given to the audio clock: where it ends on both clocks.
  let lastTone = null;
  let tonesSounded = 0;
  // Tones asked for while the context resumes, and when the resume was asked.
  let waiting = [];
  let resumeAskedMs = null;
  let resumes = 0;
  let restTimer = null;
  // A rest's suspension under way: the context still says it runs.
  let suspending = false;

  function startSound() {
    try {
      if (!audio) {
        audio = new AudioContext();
        root.dataset.sound = audio.state;
        audio.addEventListener('statechange', () => {
          root.dataset.sound = audio.state;
          if (audio.state !== 'running') return;
          started = true;
          root.dataset.soundStarted = 'yes';
          restLater();
        });
      }
      // A rest is the page's own, ended by the next tone; a context the
      // browser has not let run yet, or a resume it holds back for a
      // gesture, is resumed by this one.
      if (audio.state !== 'running' && (!started || resumeAskedMs !== null)) {
        audio.resume().catch(() => {});
      }
    } catch (error) {
      // No sound in this browser: the game keeps its timing in silence.
    }
  }

  // The tone call of the game.
  function tone(frequency, startMs, endMs) {
    if (!audio || !started || audio.state === 'closed') {
      lastTone = null;
      return;
    }
    if (audio.state === 'running' && !suspending && resumeAskedMs === null) {
      giveTone(frequency, startMs, endMs);
      return;
    }
    const now = performance.now();
    waiting = waiting.filter((waiter) => waiter.endMs > now);
    waiting.push({ frequency, startMs, endMs });
    if (resumeAskedMs === null) resumeSound(now);
  }

  function resumeSound(now) {
    resumeAskedMs = now;
    clearTimeout(restTimer);
    audio.resume().then(() => {
      resumes += 1;
      root.dataset.resumes = String(resumes);
      root.dataset.resumeMs = (performance.now() - resumeAskedMs).toFixed(1);
      resumeAskedMs = null;
      const due = waiting;
      waiting = [];
      // The game's clock went on meanwhile: what has ended passes in silence.
      const then = performance.now();
      for (const waiter of due) {
        if (waiter.endMs > then) giveTone(waiter.frequency, waiter.startMs, waiter.endMs);
      }
      restLater();
    }, () => {
      // The context is closed: no more sound.
      resumeAskedMs = null;
      waiting = [];
    });
  }

  // Gives a tone to the audio clock, the context running.
  function giveTone(frequency, startMs, endMs) {
    if (!oscillator) {
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      loudness = audio.createGain();
      loudness.gain.value = 0;
      oscillator.connect(loudness).connect(audio.destination);
      oscillator.start();
    }
    const audible = frequency >= kLowestFrequency && frequency < audio.sampleRate / 2;
    const now = performance.now();
    const joins = lastTone !== null && Math.abs(lastTone.endMs - startMs) < 0.5;
    let start = joins ? lastTone.end
                      : audio.currentTime + kLeadSeconds + (startMs - now) / 1000;
    if (lastTone !== null) start = Math.max(start, lastTone.end);
    start = Math.max(start, audio.currentTime);
    const end = start + (endMs - startMs) / 1000;
    const gain = loudness.gain;
    if (audible) {
      const fade = Math.min(kFadeSeconds, (end - start) / 2);
      if (joins && lastTone.audible) {
        // The sound goes on: take back the fade that ended the last tone.
        gain.cancelScheduledValues(lastTone.fadeStart);
        gain.setValueAtTime(kAmplitude, start);
      } else {
        gain.setValueAtTime(0, start);
        gain.linearRampToValueAtTime(kAmplitude, start + fade);
      }
      oscillator.frequency.setValueAtTime(frequency, start);
      gain.setValueAtTime(kAmplitude, end - fade);
      gain.linearRampToValueAtTime(0, end);
      lastTone = { endMs, end, audible, fadeStart: end - fade };
      tonesSounded += 1;
      root.dataset.tones = String(tonesSounded);
    } else {
      lastTone = { endMs, end, audible, fadeStart: end };
    }
    restLater();
  }

  // The rest comes a while after the last tone's end on the audio clock,
  // which runs some milliseconds behind the game's.
  function restLater() {
    clearTimeout(restTimer);
    const endsInMs = lastTone ? Math.max(0, (lastTone.end - audio.currentTime) * 1000) : 0;
    restTimer = setTimeout(rest, endsInMs + kRestAfterMs);
  }

  function rest() {
    restTimer = null;
    if (!audio || audio.state !== 'running' || suspending || resumeAskedMs !== null) return;
    if (lastTone !== null && lastTone.end > audio.currentTime) {
      restLater();
      return;
    }
    if (oscillator) {
      oscillator.stop();
      oscillator.disconnect();
      loudness.disconnect();
      oscillator = null;
      loudness = null;
    }
    lastTone = null;
    suspending = true;
    const suspended = () => {
      suspending = false;
    };
    audio.suspend().then(suspended, suspended);
  }

  function silence() {
    lastTone = null;
    waiting = [];
    if (!audio) return;
    if (loudness) {
      loudness.gain.cancelScheduledValues(0);
      loudness.gain.setValueAtTime(0, audio.currentTime);
    }
    if (audio.state === 'running') restLater();
  }

  // Storage: emscripten's IndexedDB file system at the game's folder.
  let lasting = false;
  let syncs = 0;
  function syncFileSystem(fs, populate) {
    return new Promise((resolve, reject) => {
      fs.syncfs(populate, (error) => (error ? reject(error) : resolve()));
    });
  }
  async function loadStorage(fs, idbfs, folder) {
    try {
      fs.mkdir(folder);
    } catch (error) {
      // Already there.
    }
    try {
      fs.mount(idbfs, {}, folder);
      await syncFileSystem(fs, true);
      lasting = true;
      root.dataset.storage = 'loaded';
      return 1;
    } catch (error) {
      root.dataset.storage = 'none';
      setStatus('This browser keeps no files for the page: the records last only while it is open.');
      return 0;
    }
  }
  async function syncStorage(fs) {
    if (!lasting) return 0;
    root.dataset.storage = 'syncing';
    try {
      await syncFileSystem(fs, false);
      syncs += 1;
      root.dataset.syncs = String(syncs);
      root.dataset.storage = 'synced';
      return 0;
    } catch (error) {
      root.dataset.storage = 'failed';
      return error && error.name === 'QuotaExceededError' ? 1 : 2;
    }
  }

  // The end of the program, and the start of the next.
  let restart = null;
  function ended(message) {
    clearScreen();
    view(kPictureWidth / 9, [], []);
    root.dataset.state = 'ended';
    setStatus(`${message ? `${message}. ` : ''}The program has ended: ` +
              'press a key or click to start it again.');
    return new Promise((resolve) => {
      restart = () => {
        restart = null;
        root.dataset.state = 'playing';
        setStatus('');
        resolve();
      };
    });
  }

  // Keys.
  let module = null;
  const kModifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
                                 'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super']);
  // Buffers for the key's two names. ccall would do, were it not that it
  // takes the game's sleep for a sleep of its own call.
  const kTextBytes = 64;
  let keyText = 0;
  let codeText = 0;
  const kKeptFromBrowser = 1;
  const kFullScreen = 2;

  function onKeyDown(event) {
    startSound();
    if (!module) return;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey && !altGraph ? 2 : 0) |
                      (event.altKey && !altGraph ? 4 : 0) | (event.metaKey ? 8 : 0);
    module.stringToUTF8(event.key, keyText, kTextBytes);
    module.stringToUTF8(event.code, codeText, kTextBytes);
    const outcome = module._talvorin_key_down(keyText, codeText, modifiers);
    if (outcome & kKeptFromBrowser) event.preventDefault();
    if (outcome & kFullScreen) switchFullScreen();
    if (restart && !kModifierKeys.has(event.key)) restart();
    if (wake) wake();
  }

  function onPointerDown() {
    startSound();
    if (restart) restart();
  }

  // What a pointer can do on the page on view, as the game tells it.
  let columns = kPictureWidth / 9;
  let live = [];  // row, column, width of each span
  let keyNames = [];
  let presses = 0;
  let mouseAt = null;

  function view(pageColumns, spans, names) {
    columns = pageColumns;
    live = spans;
    if (names.join('\n') !== keyNames.join('\n')) {
      keyNames = names;
      keysRow.replaceChildren(...names.map((name, index) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'key';
        button.tabIndex = -1;
        button.textContent = name;
        button.addEventListener('mousedown', (event) => event.preventDefault());
        button.addEventListener('click', () => {
          startSound();
          if (!module) return;
          module._talvorin_screen_key(index);
          if (wake) wake();
        });
        return button;
      }));
    }
    showHand();
  }

  function isLive(cell) {
    for (let i = 0; i + 2 < live.length; i += 3) {
      if (cell.row === live[i] && cell.column >= live[i + 1] &&
          cell.column < live[i + 1] + live[i + 2]) return true;
    }
    return false;
  }

  // Where on the picture an event is, as shares of its width and height,
  // and the cell there; null off the picture unless `clamped`.
  function placeOf(event, clamped) {
    const box = canvas.getBoundingClientRect();
    let x = (event.clientX - box.left) / box.width;
    let y = (event.clientY - box.top) / box.height;
    if (!clamped && (x < 0 || x >= 1 || y < 0 || y >= 1)) return null;
    x = Math.min(Math.max(x, 0), 0.999999);
    y = Math.min(Math.max(y, 0), 0.999999);
    return { x, y, px: event.clientX, py: event.clientY,
             cell: { row: Math.floor(y * kRows) + 1, column: Math.floor(x * columns) + 1 } };
  }

  function showHand() {
    canvas.style.cursor = mouseAt && isLive(mouseAt.cell) ? 'pointer' : '';
  }

  // A finger that moves less than a third of a tile (a tile and the line
  // beside it take a twentieth of the width, two of the 25 rows) taps; one
  // that moves further swipes, the way it mostly went.
  const kSwipeTiles = 1 / 3;
  const kTilesAcross = 20;
  const kTilesDown = kRows / 2;
  let stroke = null;

  function onCanvasPointerDown(event) {
    if (!event.isPrimary || event.button !== 0 || restart) return;
    const at = placeOf(event, false);
    if (!at) return;
    event.preventDefault();
    stroke = { id: event.pointerId, at };
    try {
      canvas.setPointerCapture(event.pointerId);
    } catch (error) {
      // The pointer is gone already; its up comes all the same.
    }
  }

  function onCanvasPointerUp(event) {
    // On a touch screen the browser lets the sound start at the finger's lift.
    startSound();
    if (!stroke || event.pointerId !== stroke.id) return;
    const from = stroke.at;
    stroke = null;
    const to = placeOf(event, true);
    const across = (to.x - from.x) * kTilesAcross;
    const down = (to.y - from.y) * kTilesDown;
    let last = from.cell;
    if (Math.max(Math.abs(across), Math.abs(down)) >= kSwipeTiles) {
      // The cell it ended on, unless that says another way than it went.
      const sideways = Math.abs(to.px - from.px) >= Math.abs(to.py - from.py);
      const rows = to.cell.row - from.cell.row;
      const cells = to.cell.column - from.cell.column;
      last = to.cell;
      if (sideways && !(Math.abs(cells) > Math.abs(rows) && Math.sign(cells) === Math.sign(across))) {
        last = { row: from.cell.row,
                 column: Math.min(columns, Math.max(1, from.cell.column + Math.sign(across))) };
      } else if (!sideways && !(Math.abs(rows) > Math.abs(cells) && Math.sign(rows) === Math.sign(down))) {
        last = { row: Math.min(kRows, Math.max(1, from.cell.row + Math.sign(down))),
                 column: from.cell.column };
      }
    }
    if (!module) return;
    module._talvorin_pointer_press(from.cell.row, from.cell.column, last.row, last.column);
    presses += 1;
    root.dataset.presses = String(presses);
    if (wake) wake();
  }

  function onCanvasPointerMove(event) {
    if (event.pointerType !== 'mouse') return;
    mouseAt = placeOf(event, false);
    showHand();
  }

  // Landscape on a small screen: the help stands behind a button.
  function switchHelp() {
    const open = root.dataset.help !== 'open';
    root.dataset.help = open ? 'open' : 'closed';
    helpButton.setAttribute('aria-expanded', open ? 'true' : 'false');
  }

  function switchFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen().catch(() => {});
    }
  }

  // For the page's tests, and anyone curious: the game's visible page as
  // text. It only reads.
  window.talvorin = {
    visibleText() {
      return module ? module.UTF8ToString(module._talvorin_visible_text()) : '';
    },
  };

  const page = { wait, frame, view, tone, silence, loadStorage, syncStorage, ended };

  async function play() {
    try {
      module = await createTalvorin({
        talvorinPage: page,
        print: (text) => console.log(text),
        printErr: (text) => console.error(text),
      });
    } catch (error) {
      root.dataset.state = 'failed';
      setStatus(`The game could not be loaded: ${error}`);
      return;
    }
    keyText = module._malloc(kTextBytes);
    codeText = module._malloc(kTextBytes);
    root.dataset.state = 'playing';
    setStatus('');
    module.callMain([]);
    // The game runs for as long as the page is open, and holds the lock.
    await new Promise(() => {});
  }

  function start() {
    root.dataset.state = 'loading';
    clearScreen();
    fitScreen();
    window.addEventListener('resize', fitScreen);
    watchPixelRatio();
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('pointerdown', onPointerDown);
    canvas.addEventListener('pointerdown', onCanvasPointerDown);
    canvas.addEventListener('pointerup', onCanvasPointerUp);
    canvas.addEventListener('pointercancel', () => {
      stroke = null;
    });
    canvas.addEventListener('pointermove', onCanvasPointerMove);
    canvas.addEventListener('pointerleave', () => {
      mouseAt = null;
      showHand();
    });
    helpButton.addEventListener('click', switchHelp);
    // Two pages of the game would write the same records over each other:
    // the first one open plays, any other says so.
    if (!navigator.locks) {
      play();
      return;
    }
    navigator.locks.request('talvorin', { ifAvailable: true }, (lock) => {
      if (lock) return play();
      root.dataset.state = 'elsewhere';
      setStatus('TALVORIN is already open in another tab or window of this browser: ' +
                'play it there, or close it there and reload this page.');
      return undefined;
    });
  }

  start();
})();
