// The page around the game: loads the game's code and its font together, hands the keys
// to the game (F11 and Alt+Enter toggle full screen instead), and says in one line on the
// page why the game cannot start when it cannot.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const message = document.getElementById('message');
  const fullscreenButton = document.getElementById('fullscreen');
  let failed = false;
  let lastError = '';

  function say(text) {
    message.textContent = text;
    message.hidden = false;
  }

  function fail(text) {
    if (failed) return;
    failed = true;
    say('TEGULARIS cannot start: ' + text);
  }

  // Both downloads start now, before the game's script has even arrived.
  function load(file) {
    return fetch(file).then((response) => {
      if (!response.ok) throw new Error(file + ' could not be loaded (HTTP ' + response.status + ')');
      return response;
    }, () => {
      throw new Error(file + ' could not be loaded');
    });
  }
  // The game's code is compiled as it arrives, while its script is still loading.
  const compiled = load('tegularis.wasm').then((response) => {
    const copy = response.clone();
    return WebAssembly.compileStreaming(response).catch(() =>
      // A server that does not call it application/wasm: compile it the slower way.
      copy.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)));
  });
  compiled.catch(() => {});  // reported when the game asks for it
  const font = load('ipag.ttf').then((response) => response.arrayBuffer());
  font.catch(() => {});  // reported when the game asks for it

  // --- full screen ------------------------------------------------------------------
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);

  // --- keys -------------------------------------------------------------------------
  // The game reads keys by their place on the keyboard (KeyboardEvent.code) from the
  // window; these listeners run first. F11 and Alt+Enter belong to the page; arrows and
  // space never scroll it.
  const NO_SCROLL = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space']);
  function onKey(event) {
    const enter = event.code === 'Enter' || event.code === 'NumpadEnter';
    if (event.code === 'F11' || (enter && event.altKey)) {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.type === 'keydown' && !event.repeat) toggleFullscreen();
      return;
    }
    if (NO_SCROLL.has(event.code)) event.preventDefault();
  }
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);

  // One key going down or up, as the keyboard would send it: the page's checks play
  // through here, so they take the same path as real keys.
  function sendKey(code, down) {
    const target = document.activeElement || document.body;
    target.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup',
      { code: code, key: code, bubbles: true, cancelable: true }));
  }

  canvas.addEventListener('pointerdown', () => canvas.focus());

  // --- the game ---------------------------------------------------------------------
  window.Module = {
    canvas: canvas,
    arguments: [],
    print: (line) => console.log(line),
    printErr: (line) => {
      console.error(line);
      lastError = line.replace(/^tegularis: /, '');
    },
    instantiateWasm: (imports, receive) => {
      compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((error) => fail(error.message || String(error)));
      return {};
    },
    preRun: [() => {
      Module.addRunDependency('font');
      font.then((bytes) => {
        Module.FS.writeFile('/ipag.ttf', new Uint8Array(bytes));
        Module.removeRunDependency('font');
      }, (error) => fail(error.message || String(error)));
    }],
    onStarted: () => canvas.focus(),
    onStartFailed: () => fail(lastError || 'the game could not start'),
    onGameEnd: () => say('ゲーム終了 — reload the page to play again'),
    onAbort: (what) => fail(lastError || String(what)),
    // For the page's checks only.
    sendKey: sendKey,
  };

  if (typeof WebAssembly !== 'object') fail('this browser does not run WebAssembly');
  window.addEventListener('error', (event) => {
    if (event.target && event.target.tagName === 'SCRIPT') fail(event.target.src + ' could not be loaded');
  }, true);
})();
