// A player who has the previous release's page, kept by its service worker, comes back
// after the site has put this release in its place: they get this release's page, the
// goals they found stay, and nothing of the previous release is left in the browser's
// caches. The previous release's page (its built folder) comes from scripts/web --test in
// TEGULARIS_PREVIOUS_PAGE, built from the commit NEWS.md names for it; without one (no
// earlier release with a page that keeps itself) there is nothing to check, and
// scripts/web has said why.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  canvasPicture, closeBrowser, differingPixels, dist, feed, holdAtStart, inGame, launchBrowser, linuxShot,
  openPage, root, scriptPasses, startServer, startSite, waitForPasses,
} from './lib.mjs';

const previous = process.env.TEGULARIS_PREVIOUS_PAGE || '';
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The release a built page's service worker keeps, and the SHA-256 of each of the files
// it keeps at once (not those it keeps only once a page has needed them: the board's part).
async function releaseOf(folder) {
  const worker = await readFile(join(folder, 'sw.js'), 'utf8');
  const release = worker.match(/^const RELEASE = '([^']+)';$/m)[1];
  const list = worker.match(/^const FILES = \{(.*)\};$/m)[1];
  const later = (worker.match(/^const LATER = new Set\(\[(.*)\]\);$/m) || ['', ''])[1];
  const files = Object.fromEntries([...list.matchAll(/'([^']+)': '([0-9a-f]{64})'/g)]
    .filter((m) => !later.includes(`'${m[1]}'`)).map((m) => [m[1], m[2]]));
  return { release, files, index: await readFile(join(folder, 'index.html')) };
}

// --- in the page ----------------------------------------------------------------------------

// Every cache of the page's origin: { cache name: { address: SHA-256 of the body } }.
const cached = (page) => page.evaluate(async () => {
  const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  const all = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    all[name] = {};
    for (const request of await cache.keys()) {
      const body = await (await cache.match(request)).arrayBuffer();
      all[name][request.url] = hex(await crypto.subtle.digest('SHA-256', body));
    }
  }
  return all;
});

// Every database of the page's origin, whole, in a form that goes to node and back: its
// version, its stores as created (key path, indexes) and their entries, byte arrays (the
// game's record files) as lists of bytes.
function readDatabases() {
  const done = (request) => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  return (async () => {
    const databases = [];
    for (const { name, version } of await indexedDB.databases()) {
      const db = await done(indexedDB.open(name, version));
      const stores = [];
      for (const storeName of db.objectStoreNames) {
        const store = db.transaction(storeName).objectStore(storeName);
        const [keys, values] = await Promise.all([done(store.getAllKeys()), done(store.getAll())]);
        stores.push({
          name: storeName, keyPath: store.keyPath, autoIncrement: store.autoIncrement,
          indexes: Array.from(store.indexNames, (index) => {
            const { keyPath, unique, multiEntry } = store.index(index);
            return { name: index, keyPath, unique, multiEntry };
          }),
          entries: keys.map((key, i) => [key, values[i] instanceof Uint8Array ? { bytes: Array.from(values[i]) } : { plain: values[i] }]),
        });
      }
      db.close();
      databases.push({ name, version, stores });
    }
    return databases.sort((a, b) => (a.name < b.name ? -1 : 1));
  })();
}

// Makes the databases readDatabases read, on the page's origin.
function writeDatabases(databases) {
  const done = (request) => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  return (async () => {
    for (const { name, version, stores } of databases) {
      const opening = indexedDB.open(name, version);
      opening.onupgradeneeded = () => {
        for (const { name: storeName, keyPath, autoIncrement, indexes } of stores) {
          const store = opening.result.createObjectStore(storeName, keyPath === null ? { autoIncrement } : { keyPath, autoIncrement });
          for (const { name: index, keyPath: path, unique, multiEntry } of indexes) store.createIndex(index, path, { unique, multiEntry });
        }
      };
      const db = await done(opening);
      if (stores.length > 0) {
        const change = db.transaction(stores.map((s) => s.name), 'readwrite');
        for (const { name: storeName, keyPath, entries } of stores) {
          for (const [key, value] of entries) {
            const data = value.bytes ? new Uint8Array(value.bytes) : value.plain;
            if (keyPath === null) change.objectStore(storeName).put(data, key);
            else change.objectStore(storeName).put(data);
          }
        }
        await new Promise((resolve, reject) => {
          change.oncomplete = resolve;
          change.onerror = () => reject(change.error);
        });
      }
      db.close();
    }
  })();
}

// Waits in the page for what `look` (run there, again and again) finds true, a look that
// never answers (a store blocked by another tab) counting as false.
const until = (page, look, what, timeout = 60000) => page.evaluate((look, what, timeout) => new Promise((resolve, reject) => {
  const check = new Function(`return (${look})()`);
  const deadline = Date.now() + timeout;
  setTimeout(() => reject(new Error(`${what}: not after ${timeout} ms`)), timeout);
  const again = async () => {
    if (await check()) resolve();
    else if (Date.now() < deadline) setTimeout(again, 100);
  };
  again();
}), String(look), what, timeout);

// --- the check ------------------------------------------------------------------------------

// The player's records as this release's page keeps them: the page itself writes them,
// playing a route to its goal on an origin of its own (a browser's store is its origin's),
// and they are copied entry by entry, with their database and store as the page made them,
// rather than written here in a format of the check's own. Where the previous release kept
// no records, no player has any yet at this move; the check still holds the move to leaving
// the store as it was, as it must once the release before is one that keeps them.
async function recordsOfThisRelease(browser) {
  const route = await readFile(join(root, 'routes', 'goal-00.txt'), 'utf8');
  const passes = scriptPasses(route);
  const other = await startServer();
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, other.url, `(${holdAtStart})(0)`);
    await feed(page, passes, passes.length + 1);
    await waitForPasses(page, passes.length + 1);
    assert.equal(await inGame(page, () => Module._tegularis_goal()), 0);
    await until(page, async () => (await new Promise((resolve) => {
      const opening = indexedDB.open('tegularis');
      opening.onsuccess = () => {
        const db = opening.result;
        if (!db.objectStoreNames.contains('records')) return resolve(0);
        const counting = db.transaction('records').objectStore('records').count();
        counting.onsuccess = () => resolve(counting.result);
      };
      opening.onerror = () => resolve(0);
    })) > 0, 'the run kept in the store');
    const databases = await page.evaluate(readDatabases);
    const entries = databases.flatMap((db) => db.stores.flatMap((store) => store.entries.map(([key]) => key)));
    assert.equal(entries.length, 1, `kept: ${entries}`);
    assert.match(entries[0], /^goal-00-/);
    await page.close();
    return databases;
  } finally {
    await context.close();
    other.server.close();
  }
}

test('a player of the previous release\'s page gets this one, keeps their records, and no cache keeps the old files',
  { skip: previous === '' && 'no previous release\'s page to move from (scripts/web --test says why)' }, async () => {
    const old = await releaseOf(previous);
    const now = await releaseOf(join(dist, 'web'));
    assert.notEqual(old.release, now.release);
    assert.ok(!old.index.equals(now.index), 'the two releases\' pages are the same');
    const browser = await launchBrowser();
    const site = await startSite(previous);
    const cacheOf = ({ release, files }) => ({
      [`tegularis ${release} ${site.url}`]: Object.fromEntries(Object.entries(files).map(([file, hash]) => [site.url + file, hash])),
    });
    // The player's browser profile: the page on the site's address, in English (the Goals
    // button's name is checked by its words).
    const player = await browser.createBrowserContext();
    const visit = () => openPage(player, `${site.url}?lang=en`, `(${holdAtStart})(2)`);
    try {
      const records = await recordsOfThisRelease(browser);

      // The previous release, played once: its worker keeps its files.
      let page = await visit();
      await waitForPasses(page, 2);
      await until(page, async () => (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated',
        'the previous release\'s worker');
      assert.deepEqual(await cached(page), cacheOf(old));
      await page.evaluate(writeDatabases, records);
      await page.close();

      // The site puts this release in its place. With the previous release's worker, a
      // player gets it on the second visit: the first is answered from the old cache at once
      // (the page plays offline first), while the browser, visiting, finds the new sw.js and
      // installs it beside the old; it takes over once no page of the old release is open,
      // so that no page ever mixes files of two releases, and the visit after that is this
      // release's. (A reload keeps the old page open while the next one loads: closing it,
      // or the installed app, is what lets the new release in.)
      await site.serveFrom(join(dist, 'web'), join(dist, 'web-compressed'));
      let visits = 1;
      for (page = await visit(); !(await page.document.buffer()).equals(now.index); page = await visit()) {
        assert.ok((await page.document.buffer()).equals(old.index), 'a page of neither release');
        assert.ok(visits < 2, `visit ${visits} after the update still shows the previous release`);
        await until(page, async () => !!(await navigator.serviceWorker.getRegistration())?.waiting,
          'this release\'s worker, installed beside the previous one\'s');
        await page.close();
        ++visits;
      }
      assert.equal(page.document.fromServiceWorker(), true, 'this release\'s page did not come from its worker\'s cache');

      // This release's page plays, from its own cache alone, with the goal found before.
      await waitForPasses(page, 2);
      assert.equal(differingPixels(await canvasPicture(page), await linuxShot('2 .\n', 1, 'en')), 0);
      assert.equal(await inGame(page, () => Module._tegularis_goals_found()), 1);
      await page.waitForFunction(() => document.getElementById('goals').getAttribute('aria-label') === 'Goals: 1 of 20 found',
        { timeout: 10000 });
      assert.deepEqual(await cached(page), cacheOf(now));
      assert.deepEqual(await page.evaluate(readDatabases), records);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await player.close();
      site.server.close();
      await closeBrowser(browser);
    }
  });
