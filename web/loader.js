// The game's two large files, fetched and made ready away from the page's own thread: its
// code compiled as it arrives, the font read into one array, the bytes of both counted
// for the progress bar. The page's head starts it as a worker, which begins at once; where
// it cannot (opened from the disk, no workers), the page runs it as a plain script and
// calls loadGame itself. As a worker it then runs the game too, drawing on the canvas the
// page hands over, so that the game's work never holds up the page; or, where the browser
// cannot hand a canvas to a worker, it hands the files to the page, which runs the game.
'use strict';

// The bytes of the files the progress bar counts (scripts/web writes them in; a server
// that compresses them gives no other way to know).
const FILE_BYTES = {/*sizes*/};
const CODE_FILE = 'tegularis.wasm', FONT_FILE = 'tegularis-gothic.ttf';

// `tell` gets { file, got, total } as bytes come, then { file, module } for the code,
// { file, bytes } for the font (`bytes` an ArrayBuffer, given away), or { file, status }
// (the HTTP status, 0 for no answer) or { file, error } when a file could not be had.
// `fetchFile` gives a file's response.
function loadGame(tell, fetchFile) {
  // Both files' sizes are told first, so that the bar never goes back when the second starts.
  const counted = {};
  for (const file of [CODE_FILE, FONT_FILE]) {
    counted[file] = { got: 0, total: FILE_BYTES[file] || 0 };
    tell({ file, got: 0, total: counted[file].total });
  }
  const count = (file, bytes) => {
    counted[file].got += bytes;
    tell({ file, got: counted[file].got, total: counted[file].total });
  };
  const notLoaded = (file, status) => Object.assign(new Error(`${file}: HTTP ${status}`), { file, status });
  function load(file) {
    return Promise.resolve().then(() => fetchFile(file)).then((response) => {
      if (!response.ok) throw notLoaded(file, response.status);
      const plain = !response.headers.get('Content-Encoding');
      const length = Number(response.headers.get('Content-Length')) || 0;
      if (!counted[file].total && plain) counted[file].total = length;
      return response;
    }, () => {
      throw notLoaded(file, 0);
    });
  }
  const failed = (file) => (error) => tell(error && error.status !== undefined
    ? { file, status: error.status } : { file, error: String(error && error.message || error) });

  // The code is compiled from the body as the network gives it (and the browser keeps the
  // compiled code for the next visit); a copy of the body counts its bytes.
  load(CODE_FILE).then((response) => {
    if (response.body) {
      const reader = response.clone().body.getReader();
      const next = () => reader.read().then(({ done, value }) => {
        if (done) return undefined;
        count(CODE_FILE, value.byteLength);
        return next();
      });
      next().catch(() => { /* the compiler reports the failure */ });
    }
    return WebAssembly.compileStreaming(response).catch(() =>
      // A server that does not call it application/wasm: fetched again (from the cache) and
      // compiled the slower way.
      load(CODE_FILE).then((again) => again.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  }).then((module) => tell({ file: CODE_FILE, module })).catch(failed(CODE_FILE));

  // The font's bytes, counted as they come, straight into one array of the size the build
  // wrote in (grown, should the file be larger).
  load(FONT_FILE).then((response) => {
    if (!response.body) return response.arrayBuffer();
    const reader = response.body.getReader();
    let bytes = new Uint8Array(FILE_BYTES[FONT_FILE] || 0);
    let size = 0;
    const next = () => reader.read().then(({ done, value }) => {
      if (done) return size === bytes.length ? bytes.buffer : bytes.buffer.slice(0, size);
      if (size + value.byteLength > bytes.length) {
        const larger = new Uint8Array(Math.max(2 * bytes.length, size + value.byteLength, 1 << 20));
        larger.set(bytes.subarray(0, size));
        bytes = larger;
      }
      bytes.set(value, size);
      size += value.byteLength;
      count(FONT_FILE, value.byteLength);
      return next();
    });
    return next().catch(() => { throw notLoaded(FONT_FILE, 0); });
  }).then((bytes) => tell({ file: FONT_FILE, bytes }, [bytes])).catch(failed(FONT_FILE));
}

// The worker. It tells the page first whether the game can run here: { worker: { canPlay } }
// (a canvas to draw on and animation frames). The page says where the game runs: { play:
// { canvas, language, hidden, watch, controls, board } } (here; `watch`, a link's run to
// watch first; `controls`, 'touch' for texts that name the touch buttons from the start;
// `board`, the board whose page the goals screen opens a run on, as --board URL;
// `allowPasses`, for the page's checks, holds the game after that many passes) or
// { handOver: true } (on the page: the files go there).
// Then { control } messages carry the player's input to the game here. It tells the page
// the bytes as they come, a file that failed, and { game: event } as the game goes.
if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  let canPlay = false;
  try {
    canPlay = typeof self.requestAnimationFrame === 'function' && new OffscreenCanvas(1, 1).getContext('2d') !== null;
  } catch { /* the game runs on the page */ }
  self.postMessage({ worker: { canPlay } });
  // The game's script, fetched beside the two files rather than by importScripts alone,
  // which would hold up this worker (and the counts it tells) until the script came.
  const script = canPlay ? fetch('tegularis.js').then((response) => {
    if (!response.ok) throw Object.assign(new Error(), { status: response.status });
    return response.blob();
  }).then((blob) => new Blob([blob], { type: 'text/javascript' })) : null;
  if (script) script.catch(() => {});  // said when the game is to start
  const ready = {};  // file -> { promise, resolve, reject }
  for (const file of [CODE_FILE, FONT_FILE]) {
    ready[file] = {};
    ready[file].promise = new Promise((resolve, reject) => Object.assign(ready[file], { resolve, reject }));
    ready[file].promise.catch(() => {});  // the page has been told
  }
  // The counts go to the page ten times a second at most (each is a task of the page's),
  // and always before whatever follows them.
  const counts = {};  // file -> its latest count, not yet told
  let countsDue = null;
  const tellCounts = () => {
    clearTimeout(countsDue);
    countsDue = null;
    for (const file of Object.keys(counts)) {
      self.postMessage(counts[file]);
      delete counts[file];
    }
  };
  loadGame((message) => {
    const done = ready[message.file];
    if (message.got !== undefined) {
      counts[message.file] = message;
      if (message.got >= message.total) tellCounts();
      else if (countsDue === null) countsDue = setTimeout(tellCounts, 100);
      return;
    }
    tellCounts();
    if (message.module !== undefined) done.resolve(message.module);
    else if (message.bytes !== undefined) done.resolve(message.bytes);
    else {
      done.reject(new Error(`${message.file} did not load`));
      self.postMessage(message);
    }
  }, (file) => fetch(file));
  // Both sizes, which loadGame told at once, go together: the page knows them both before
  // it counts a byte (else the bar would go back when the second came).
  tellCounts();

  const handOver = () => {
    ready[CODE_FILE].promise.then((module) => self.postMessage({ file: CODE_FILE, module }), () => {});
    ready[FONT_FILE].promise.then((bytes) => self.postMessage({ file: FONT_FILE, bytes }, [bytes]), () => {});
  };
  const play = (start) => {
    self.Module = {
      canvas: start.canvas,
      arguments: ['--lang', String(start.language)].concat(start.watch ? ['--watch', String(start.watch)] : [],
        start.controls === 'touch' ? ['--controls', 'touch'] : [], start.board ? ['--board', String(start.board)] : []),
      pageHidden: Boolean(start.hidden),
      files: { code: ready[CODE_FILE].promise, font: ready[FONT_FILE].promise },
      tell: (event) => self.postMessage({ game: event }),
      // For the page's checks: a key straight to the game, and a game held from its start.
      sendKey: (code, down) => self.Module.control({ key: code, down }),
    };
    if (start.allowPasses !== undefined) {
      self.allowPasses = start.allowPasses;
      self.Module.beforePass = (n) => n <= self.allowPasses;
    }
    (script || Promise.reject(new Error())).then((blob) => {
      const address = URL.createObjectURL(blob);
      try {
        importScripts(address);
      } finally {
        URL.revokeObjectURL(address);
      }
    }).catch((error) => self.postMessage({ file: 'tegularis.js', status: error && error.status || 0 }));
  };
  self.onmessage = ({ data }) => {
    if (data.play) play(data.play);
    else if (data.handOver) handOver();
    else if (data.control && self.Module && self.Module.control) self.Module.control(data.control);
  };
}
