// The game's way onto the page: its code and font, loading since the page's head in a
// worker of their own (loader.js) while the bar counts their bytes, or loaded here where no
// worker can; then the game started in that worker, on the canvas handed over to it, or on
// the page; and, once it runs, every file kept for offline play by the service worker.
import { setGameWorker } from './control.js';
import { firstControls } from './layout.js';
import { sendKey, watchPad } from './keys.js';
import { linkedRun } from './records.js';
import { failWith, language, notLoaded, text, textIn } from './texts.js';

const canvas = document.getElementById('canvas');
const progress = document.getElementById('progress');

// --- the bar --------------------------------------------------------------------------
const received = {};  // file -> bytes got and expected (the loader tells both at its start)
function showProgress() {
  let total = 0, got = 0;
  for (const file of Object.keys(received)) {
    total += received[file].total;
    got += Math.min(received[file].got, received[file].total);
  }
  const fraction = total > 0 ? got / total : 0;
  progress.firstElementChild.style.transform = `scaleX(${fraction})`;
  progress.setAttribute('aria-valuenow', String(Math.round(100 * fraction)));
}

// --- the files --------------------------------------------------------------------------
const waiting = {};  // file -> how its promise ends
const arrived = (file) => new Promise((resolve, reject) => { waiting[file] = { resolve, reject }; });
const compiled = arrived('tegularis.wasm');
const font = arrived('tegularis-gothic.ttf');
compiled.catch(() => {});  // reported as they fail
font.catch(() => {});
export const failAll = (error) => {
  failWith(error);
  for (const file of Object.keys(waiting)) waiting[file].reject(error);
};
let heardFromGame = () => {};
function hear(message) {
  const file = message.file;
  if (message.game) {
    heardFromGame(message.game);
  } else if (message.worker) {
    startGame(message.worker.canPlay);
  } else if (message.got !== undefined) {
    received[file] = { got: message.got, total: message.total };
    showProgress();
  } else if (message.status !== undefined) {
    failAll(notLoaded(file, message.status));
  } else if (message.error !== undefined) {
    failAll(new Error(message.error));
  } else {
    waiting[file].resolve(message.module || message.bytes);
  }
}
// Where the page cannot start a worker, it loads the files itself. Opened from the disk
// (file://), the browser starts no worker and fetches no file: tegularis-files.js (in the
// zip only) brings the two files along instead.
export function script(file) {
  return new Promise((resolve, reject) => {
    const element = document.createElement('script');
    element.src = file;
    element.onload = () => resolve(true);
    element.onerror = () => reject(notLoaded(file, 0));
    document.head.appendChild(element);
  });
}
function fromFilesScript(file) {
  const bytes64 = atob(window.tegularisFiles[file]);
  delete window.tegularisFiles[file];
  const bytes = new Uint8Array(bytes64.length);
  for (let i = 0; i < bytes64.length; ++i) bytes[i] = bytes64.charCodeAt(i);
  const type = file.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
  return new Response(bytes, { headers: { 'Content-Type': type } });
}
// loader.js, run as a plain script, brings loadGame along.
function loadOnPage(scripts, fetchFile) {
  Promise.all(scripts.map(script)).then(() => loadGame(hear, fetchFile)).catch(failAll);
}
const loader = window.tegularisLoader;

// Once the whole page is set up (the game starts when the worker has said it can run it);
// `heard` hears the game's events.
export function startLoading(heard) {
  heardFromGame = heard;
  if (location.protocol === 'file:') {
    loadOnPage(['loader.js', 'tegularis-files.js'], fromFilesScript);
    startGame(false);
  } else if (loader) {
    // A worker that fails after it has spoken (it tells what it can at once) ran: the
    // game in it could not go on.
    let ran = loader.said.length > 0;
    const loaderFailed = () => failAll(ran
      ? Object.assign(new Error(textIn('en', 'failedStart')), { why: () => text('failedStart') }) : notLoaded('loader.js', 0));
    loader.worker.onmessage = (event) => {
      ran = true;
      hear(event.data);
    };
    loader.worker.onerror = loaderFailed;
    for (const said of loader.said.splice(0)) hear(said);
    if (loader.failed) loaderFailed();
  } else {
    loadOnPage(['loader.js'], (file) => fetch(file));
    startGame(false);
  }
}

// --- the game ---------------------------------------------------------------------------
// In the loader's worker, on the canvas handed over to it, where the browser can (the
// worker says first whether it can draw and be paced there); else here.
function startGame(workerCanPlay) {
  const controls = firstControls();
  if (workerCanPlay && typeof canvas.transferControlToOffscreen === 'function') {
    let offscreen = null;
    try { offscreen = canvas.transferControlToOffscreen(); } catch { /* the game runs on the page */ }
    if (offscreen) {
      setGameWorker(loader.worker);
      const start = { canvas: offscreen, language, hidden: document.hidden, watch: linkedRun(), controls };
      if (window.allowPasses !== undefined) start.allowPasses = window.allowPasses;  // the page's checks
      loader.worker.postMessage({ play: start }, [offscreen]);
      watchPad();
      return;
    }
  }
  if (loader) loader.worker.postMessage({ handOver: true });
  window.Module = {
    canvas: canvas,
    arguments: ['--lang', language].concat(linkedRun() ? ['--watch', linkedRun()] : [],
      controls === 'touch' ? ['--controls', 'touch'] : []),
    pageHidden: document.hidden,
    files: { code: compiled, font: font },
    tell: heardFromGame,
    early: [],  // what the page told the game before its code came
    // For the page's checks only.
    sendKey: sendKey,
  };
  script('tegularis.js').catch(failAll);
}

// --- offline ------------------------------------------------------------------------
// Once the game runs, the service worker keeps every file of this release for the next
// visit (only where browsers allow one: https or localhost, not file://).
export function keepOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch(() => { /* the page still plays, just not offline */ });
}
// A file the service worker keeps only once the page has needed it (the board's part).
export function keepAlso(file) {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.ready.then((registration) => registration.active.postMessage({ keep: file }), () => {});
}
