// Makes the page installable and playable offline through its service
// worker (talvorin-worker.js, which the build writes). Browsers run service
// workers only on https, localhost and 127.0.0.1; elsewhere the page plays
// as before, online.
//
// A new version's worker is told to take over only once this page's game
// has loaded (data-state leaves "loading"): until then the page may still
// be fetching the old version's files, and a mix of two versions' script
// and module would not run.
'use strict';

(() => {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const root = document.documentElement;

  function gameLoaded() {
    return root.dataset.state !== undefined && root.dataset.state !== 'loading';
  }

  function whenGameLoaded(then) {
    if (gameLoaded()) {
      then();
      return;
    }
    const watch = new MutationObserver(() => {
      if (!gameLoaded()) return;
      watch.disconnect();
      then();
    });
    watch.observe(root, { attributes: true, attributeFilter: ['data-state'] });
  }

  function takeOverWhenInstalled(worker) {
    if (!worker) return;
    const ask = () => whenGameLoaded(() => worker.postMessage('take-over'));
    if (worker.state === 'installed') {
      ask();
      return;
    }
    worker.addEventListener('statechange', () => {
      if (worker.state === 'installed') ask();
    });
  }

  navigator.serviceWorker.register('talvorin-worker.js').then((registration) => {
    takeOverWhenInstalled(registration.waiting || registration.installing);
    registration.addEventListener('updatefound', () => takeOverWhenInstalled(registration.installing));
  }).catch((error) => {
    console.warn(`TALVORIN plays online only here: ${error}`);
  });
})();
