// The board's API for the page's board code (board_send.js, the board view): the board
// (findBoard, see board_find.js), requests to it, the player's name and key on it, kept with
// the records in the browser's store, and word of its changes.
import { findBoard, shared } from './board_find.js';

export { findBoard };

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
