// The page's service worker: keeps every file of one release in a cache of its own, named
// by the release and its game's content, and serves the page from it, so a second visit
// starts without the network and the game plays offline. scripts/web writes in the
// release and each file's SHA-256; a file whose bytes differ (a server half-way through an
// update) fails the install, so a cache never holds files of two releases. A new release
// installs beside the old one and takes over, with its whole cache, once no page of the
// old one is open; the old cache goes then.
'use strict';

const RELEASE = '@RELEASE@';
const FILES = @FILES@;
const SCOPE = self.registration.scope;
const CACHE = `tegularis ${RELEASE} ${SCOPE}`;
const isOurs = (name) => name.startsWith('tegularis ') && name.endsWith(' ' + SCOPE);
// Kept once the page has loaded it and asks (the board's part, which only a page with a
// board loads), or at once where the release before kept it.
const LATER = new Set(['page-board.js']);

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

async function keep(cache, file) {
  // Past the browser's own cache, but a server that still has the file answers briefly.
  const response = await fetch(new URL(file, SCOPE), { cache: 'no-cache' });
  if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
  const bytes = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== FILES[file]) throw new Error(`${file}: not this release's`);
  const headers = { 'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream' };
  await cache.put(new URL(file, SCOPE), new Response(bytes, { headers }));
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    await caches.delete(CACHE);  // what a failed install of the same release left
    const cache = await caches.open(CACHE);
    const before = await Promise.all((await caches.keys()).filter((name) => isOurs(name) && name !== CACHE)
      .map((name) => caches.open(name)));
    const keptBefore = async (file) => (await Promise.all(before.map((old) => old.match(new URL(file, SCOPE))))).some(Boolean);
    try {
      await Promise.all(Object.keys(FILES).map(async (file) => {
        if (!LATER.has(file) || await keptBefore(file)) await keep(cache, file);
      }));
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) =>
    Promise.all(names.filter((name) => isOurs(name) && name !== CACHE).map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(SCOPE)) return;
  let file = new URL(request.url).pathname.slice(new URL(SCOPE).pathname.length);
  if (file === '') file = 'index.html';
  // Only the page's own files: never the board's API, nor anything of another origin.
  if (!(file in FILES)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(new URL(file, SCOPE)))
    .then((kept) => kept || fetch(request)));
});

// The page asks for a file kept only when needed ({ keep: FILE }) once it has loaded it.
self.addEventListener('message', (event) => {
  const file = event.data && event.data.keep;
  if (!LATER.has(file)) return;
  event.waitUntil(caches.open(CACHE).then(async (cache) => {
    if (!(await cache.match(new URL(file, SCOPE)))) await keep(cache, file);
  }).catch(() => { /* kept the next time it is asked for */ }));
});
