// The page's half of the web face: the canvas, the keys, the sound, the
// storage, one tab at a time, and starting the program again after it
// ends. The game's half calls it through Module.talvorinPage
// (faces/web/web_page.cpp); the page calls the game through the module's
// exports talvorin_key_down and talvorin_visible_text.
//
// The page tells how it stands on the <html> element, for whoever watches
// it (the tests): data-state (loading, playing, ended, elsewhere, failed),
// data-storage (loaded, none, syncing, synced, failed), data-syncs (syncs
// done), data-sound (the audio's state), data-sound-started (yes once the
// browser has let the audio run), data-tones (tones given to the audio
// clock), data-resumes and data-resume-ms (resumes after a rest, and how
// long the last one took from the tone that asked for it), data-frames and
// data-first-frame-ms.
'use strict';

(() => {
  const root = document.documentElement;
  const screenBox = document.getElementById('screen');
  const canvas = document.getElementById('display');
  const statusLine = document.getElementById('status');
  const context = canvas.getContext('2d', { alpha: false });

  function setStatus(text) {
    statusLine.textContent = text;
  }

  // The largest 4:3 box of whole 4 x 3 steps that fits, as the window
  // face's letterbox; the browser scales the picture into it pixel by pixel.
  function fitScreen() {
    const steps = Math.max(1, Math.min(Math.floor(screenBox.clientWidth / 4),
                                       Math.floor(screenBox.clientHeight / 3)));
    canvas.style.width = `${steps * 4}px`;
    canvas.style.height = `${steps * 3}px`;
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

  // Frames: the game's picture is read where it lies in the module's
  // memory, and only the parts that changed are put on the canvas.
  let frames = 0;
  function frame(buffer, offset, width, height, areas) {
    const image = new ImageData(new Uint8ClampedArray(buffer, offset, width * height * 4),
                                width, height);
    for (let i = 0; i + 3 < areas.length; i += 4) {
      context.putImageData(image, 0, 0, areas[i], areas[i + 1], areas[i + 2], areas[i + 3]);
    }
    frames += 1;
    root.dataset.frames = String(frames);
    if (frames === 1) root.dataset.firstFrameMs = performance.now().toFixed(1);
  }
  function clearScreen() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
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

  const page = { wait, frame, tone, silence, loadStorage, syncStorage, ended };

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
    fitScreen();
    clearScreen();
    window.addEventListener('resize', fitScreen);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('pointerdown', onPointerDown);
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
