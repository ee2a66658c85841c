// The game's two large files, fetched and made ready away from the page's own thread: its
// code compiled as it arrives, the font read into one array, the bytes of both counted
// for the progress bar. The page's head starts it as a worker, which begins at once; where
// it cannot (opened from the disk, no workers), the page runs it as a plain script and
// calls loadGame itself.
'use strict';

// The bytes of the files the progress bar counts (scripts/web writes them in; a server
// that compresses them gives no other way to know).
const FILE_BYTES = {/*sizes*/};

// `tell` gets { file, got, total } as bytes come, then { file, module } for the code,
// { file, bytes } for the font (`bytes` an ArrayBuffer, given away), or { file, status }
// (the HTTP status, 0 for no answer) or { file, error } when a file could not be had.
// `fetchFile` gives a file's response.
function loadGame(tell, fetchFile) {
  // Both files' sizes are told first, so that the bar never goes back when the second starts.
  const counted = {};
  for (const file of ['tegularis.wasm', 'ipag.ttf']) {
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
  const wasm = 'tegularis.wasm';
  load(wasm).then((response) => {
    if (response.body) {
      const reader = response.clone().body.getReader();
      const next = () => reader.read().then(({ done, value }) => {
        if (done) return undefined;
        count(wasm, value.byteLength);
        return next();
      });
      next().catch(() => { /* the compiler reports the failure */ });
    }
    return WebAssembly.compileStreaming(response).catch(() =>
      // A server that does not call it application/wasm: fetched again (from the cache) and
      // compiled the slower way.
      load(wasm).then((again) => again.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  }).then((module) => tell({ file: wasm, module })).catch(failed(wasm));

  // The font's bytes, counted as they come, straight into one array of the size the build
  // wrote in (grown, should the file be larger).
  const font = 'ipag.ttf';
  load(font).then((response) => {
    if (!response.body) return response.arrayBuffer();
    const reader = response.body.getReader();
    let bytes = new Uint8Array(FILE_BYTES[font] || 0);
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
      count(font, value.byteLength);
      return next();
    });
    return next().catch(() => { throw notLoaded(font, 0); });
  }).then((bytes) => tell({ file: font, bytes }, [bytes])).catch(failed(font));
}

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  loadGame((message, transfer) => self.postMessage(message, transfer || []), (file) => fetch(file));
}
