// The board the page sends runs to and shows: the one at the page's own address when its
// API answers there (a page served by tegularis-board --page), else the one the page was
// built for (scripts/web's TEGULARIS_BOARD_URL), else none, and then nothing of the board
// shows. Also the player's name and key on it, kept with the records in the browser's store.
//
// This module may be joined into more than one of the page's files (page.js and the board's
// own, loaded when first needed): what it keeps lives on the window, so every copy sees the
// same board, the same listeners.

// Filled in by scripts/web: the board's address, ending in '/', or '' for none.
const BUILT_BOARD = '@BOARD_URL@';
// A board found at the page's own address, remembered for a start without the network.
const HERE_KEY = 'tegularis-board-here';

const shared = self.tegularisBoardShared || (self.tegularisBoardShared = { found: null, listeners: [] });

async function lookForBoard() {
  const here = new URL('./', location.href).href;
  if (location.protocol === 'http:' || location.protocol === 'https:') {
    let remembered = null;
    try { remembered = localStorage.getItem(HERE_KEY); } catch { /* none */ }
    let marked = null;  // null: not reached
    try {
      // A board marks the page's files it serves; only then is its API asked (elsewhere
      // that would be a request answered 404, an error in the console, at every start).
      marked = (await fetch(here, { method: 'HEAD', cache: 'no-store' })).headers.has('Tegularis-Board');
      if (marked) {
        const response = await fetch(new URL('api/goals', here), { cache: 'no-store', headers: { Accept: 'application/json' } });
        const body = response.ok ? await response.json() : null;
        if (body && Array.isArray(body.goals)) {
          try { localStorage.setItem(HERE_KEY, here); } catch { /* found again next time */ }
          return here;
        }
      }
    } catch { /* not reached, or not a board's answer */ }
    // Offline, or its API not answering for now, the board found here before is the board
    // (what waits for it goes once it answers).
    if (remembered === here && marked !== false) return here;
    if (remembered === here) {
      try { localStorage.removeItem(HERE_KEY); } catch { /* asked again next time */ }
    }
  }
  return BUILT_BOARD || null;
}

// The board's address (ending in '/'), or null; looked for once.
export function findBoard() {
  if (!shared.found) shared.found = lookForBoard();
  return shared.found;
}

// A request to the board: `path` as 'api/goals/3?by=time', answered in the page's language.
export async function boardFetch(path, options = {}) {
  const board = await findBoard();
  if (!board) throw new Error('no board');
  const headers = new Headers(options.headers || {});
  headers.set('Accept-Language', document.documentElement.lang === 'ja' ? 'ja' : 'en');
  return fetch(new URL(path, board), { cache: 'no-store', ...options, headers });
}

// --- the player's name and key --------------------------------------------------------
// Kept in the game's records store under names no record file can have (they hold a '/'),
// so the game, which reads only its files there, never sees them.
const STORE = 'records';
export const IDENTITY = 'board/identity';

// The records' database, opened when first needed; it lets go at once for a later page
// that changes its shape, as the game's own connection does.
export function openStore() {
  return new Promise((resolve, reject) => {
    if (!self.indexedDB) return reject(new Error('no IndexedDB'));
    const request = indexedDB.open('tegularis');
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => {
      const db = request.result;
      db.onversionchange = () => db.close();
      resolve(db);
    };
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('blocked by another tab'));
  });
}

// One request on the store, its result; the database is closed after it.
export async function inStore(mode, use) {
  const db = await openStore();
  try {
    return await new Promise((resolve, reject) => {
      const change = db.transaction(STORE, mode);
      const request = use(change.objectStore(STORE));
      change.oncomplete = () => resolve(request ? request.result : undefined);
      change.onerror = change.onabort = () => reject(change.error);
    });
  } finally {
    db.close();
  }
}

const isIdentity = (value) => value && typeof value.name === 'string' && value.name !== '' && typeof value.key === 'string';

// The player's name and key on the board, or null before the first send (or while the
// name the board refused waits for another).
export async function loadIdentity() {
  const value = await inStore('readonly', (store) => store.get(IDENTITY));
  return isIdentity(value) ? { name: value.name, key: value.key } : null;
}
export async function saveIdentity({ name, key }) {
  await inStore('readwrite', (store) => store.put({ name: String(name), key: String(key) }, IDENTITY));
}

// A new key: 192 random bits, as 32 characters of base64url.
export function newKey() {
  const bytes = crypto.getRandomValues(new Uint8Array(24));
  return btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_');
}

// --- told when the board changes ----------------------------------------------------
// `listener` is called (with the board's answer, an entry) after a sent run is answered.
export function onBoardChange(listener) {
  shared.listeners.push(listener);
}
export function boardChanged(entry) {
  for (const listener of shared.listeners) {
    try { listener(entry); } catch (error) { console.error(error); }
  }
}
