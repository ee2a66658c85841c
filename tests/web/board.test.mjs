// The page and a real board: tegularis-board on a free loopback port, serving the built
// page, and Chromium profiles of their own (each a player) playing goal 0 by keys and
// sending their runs: ranks as the board gives them, a name taken, a name that is markup,
// a run sent offline that goes once the page is online, and a run handed over in the
// address that waits for the player's click.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';
import {
  boardSaid, closeBrowser, feed, goal0Route, holdAtStart, launchBrowser, nativeReplay, openPage,
  playGoal0 as playGoalOnBoard, run, scriptPasses, sendFromPage, startBoard, startServer, untilInGame, waitForPasses,
} from './lib.mjs';

let board, boardUrl;
const browsers = [];

before(async () => {
  board = await startBoard(['--rate', '1000']);
  boardUrl = board.url;
});

// Each check's players leave with it (the board takes 32 connections from one address).
afterEach(async () => {
  for (const browser of browsers.splice(0)) await closeBrowser(browser);
});

after(async () => {
  if (board) await board.stop();
});

const keptFiles = (page) => page.evaluate(async () => {
  const files = [];
  for (const name of await caches.keys()) {
    for (const request of await (await caches.open(name)).keys()) files.push(new URL(request.url).pathname.slice(1));
  }
  return files.sort();
});

// A player: a browser with a profile (and so a store) of its own.
async function player() {
  const browser = await launchBrowser();
  browsers.push(browser);
  return browser;
}

// The board's page, goal 0 played there by keys up to its result screen.
const playGoal0 = (browser, wait, extra) => playGoalOnBoard(browser, boardUrl, wait, extra);

const boardOf = async (path) => (await fetch(new URL(path, boardUrl))).json();
const waitingRuns = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const opening = indexedDB.open('tegularis');
  opening.onerror = () => reject(opening.error);
  opening.onsuccess = () => {
    const keys = opening.result.transaction('records').objectStore('records').getAllKeys();
    keys.onsuccess = () => {
      opening.result.close();
      resolve(keys.result.filter((key) => key.startsWith('board/waiting/')).length);
    };
  };
}));

test('two players send goal 0: ranks as the board gives them, the second one faster', async () => {
  const first = await playGoal0(await player(), 30);
  // The name is asked for once, with its rules, in a labelled field.
  await first.waitForSelector('#send:not([hidden])');
  assert.equal(await first.$eval('#send', (b) => b.textContent), 'Send to board');
  await first.click('#send');
  await first.waitForSelector('#board-name:not([hidden])');
  assert.equal(await first.$eval('label[for=board-name-field]', (l) => l.textContent), 'Your name on the board');
  assert.match(await first.$eval('#board-name-rules', (p) => p.textContent), /1 to 16 letters/);
  await first.type('#board-name-field', 'Alice');
  await first.keyboard.press('Enter');
  assert.equal(await boardSaid(first, /^Rank/), 'Rank 1 of 1 by score, 1 of 1 by time');
  const entries = (await boardOf('api/goals/0?by=time')).entries;
  assert.deepEqual(entries.map((e) => [e.rank, e.name, e.play_frames]), [[1, 'Alice', 84]]);
  // The name and its key are kept: a key of 128 bits or more, made once.
  const identity = await first.evaluate(() => new Promise((resolve) => {
    indexedDB.open('tegularis').onsuccess = (event) => {
      const get = event.target.result.transaction('records').objectStore('records').get('board/identity');
      get.onsuccess = () => resolve(get.result);
    };
  }));
  assert.equal(identity.name, 'Alice');
  assert.match(identity.key, /^[A-Za-z0-9_-]{32,64}$/);

  // A second player, faster (the same score: the earlier entry stays first by score).
  const second = await playGoal0(await player(), 12);
  await sendFromPage(second, 'Bob');
  assert.equal(await boardSaid(second, /^Rank/), 'Rank 2 of 2 by score, 1 of 2 by time');

  // The first sends again: no name asked, the board has the run already and says where it
  // stands now.
  await first.evaluate(() => { document.getElementById('board-said').hidden = true; });
  await sendFromPage(first);
  assert.equal(await boardSaid(first, /^Rank/), 'Rank 1 of 2 by score, 2 of 2 by time');
  assert.equal((await boardOf('api/goals/0?by=score')).players, 2);
  assert.equal(await waitingRuns(first), 0);
});

test('a name taken by another player and a name of markup are refused in the board\'s sentence, as text', async () => {
  const page = await playGoal0(await player(), 15);
  await sendFromPage(page, 'alice');  // Alice's, by another key (the test above)
  // The board's own sentence for it, asked directly.
  const code = (await run(nativeReplay, ['--link', '-'], await goal0Route(15))).stdout.toString().trim();
  const taken = await fetch(new URL('api/runs', boardUrl), {
    method: 'POST', body: JSON.stringify({ run: code, name: 'ALICE', key: 'k'.repeat(32) }),
  });
  assert.equal(taken.status, 403);
  const sentence = (await taken.json()).error;
  assert.equal(await boardSaid(page, /^The board didn't take/), `The board didn't take the run: ${sentence}`);

  // Refused, the name is asked for again; markup is only text.
  await page.evaluate(() => { document.getElementById('board-said').hidden = true; });
  await sendFromPage(page, '<b>x</b>');
  const markup = await fetch(new URL('api/runs', boardUrl), {
    method: 'POST', body: JSON.stringify({ run: code, name: '<b>x</b>', key: 'k'.repeat(32) }),
  });
  assert.equal(markup.status, 400);
  assert.equal(await boardSaid(page, /^The board didn't take/), `The board didn't take the run: ${(await markup.json()).error}`);
  assert.equal(await page.$$eval('#board-said *', (children) => children.length), 0);
  assert.equal((await boardOf('api/goals/0')).players, 2);
  assert.equal(await waitingRuns(page), 0);
});

test('a run sent offline waits in the store and reaches the board once the page is online', async () => {
  const page = await playGoal0(await player(), 16);
  await page.setOfflineMode(true);
  await sendFromPage(page, 'Carol');
  await boardSaid(page, /can't be reached/);
  assert.equal(await waitingRuns(page), 1);
  assert.equal((await boardOf('api/goals/0')).players, 2);
  await page.setOfflineMode(false);
  assert.match(await boardSaid(page, /^Rank/), /^Rank \d of 3 by score, \d of 3 by time$/);
  assert.ok((await boardOf('api/goals/0')).entries.some((e) => e.name === 'Carol'));
  assert.equal(await waitingRuns(page), 0);
});

test('a run handed over in the address is offered and sent only on the player\'s click', async () => {
  const code = (await run(nativeReplay, ['--link', '-'], await goal0Route(18))).stdout.toString().trim();
  const browser = await player();
  const page = await openPage(browser, `${boardUrl}?lang=en#send=${encodeURIComponent(code)}&goal=0`, `(${holdAtStart})(1e9)`);
  // The game starts as usual, the run offered beside it.
  await waitForPasses(page, 10);
  await untilInGame(page, () => Module._tegularis_scene() === 0);
  assert.match(await boardSaid(page, /ready/), /“Send to board” sends it/);
  await page.waitForSelector('#send:not([hidden])');
  await new Promise((resolve) => setTimeout(resolve, 2000));
  assert.equal((await boardOf('api/goals/0')).players, 3);
  assert.equal(await waitingRuns(page), 0);
  await sendFromPage(page, 'Dave');
  assert.match(await boardSaid(page, /^Rank/), /of 4 by score/);
  assert.ok((await boardOf('api/goals/0')).entries.some((e) => e.name === 'Dave'));
  // Sent, it leaves the address, and the button goes with it.
  assert.equal(await page.evaluate(() => location.hash), '');
  assert.equal(await page.$eval('#send', (b) => b.hidden), true);
});

test('in the goals screen, the kept run under the cursor is sent, and the line is in Japanese', async () => {
  const played = await playGoal0(await player(), 19);
  // The run kept, the page opened again: the goals screen from the title.
  await played.waitForFunction(() => new Promise((resolve) => {
    indexedDB.open('tegularis').onsuccess = (event) => {
      const db = event.target.result;
      const keys = db.transaction('records').objectStore('records').getAllKeys();
      keys.onsuccess = () => {
        db.close();
        resolve(keys.result.some((key) => key.startsWith('goal-00-')));
      };
    };
  }));
  const page = await openPage(played.browser(), `${boardUrl}?lang=ja`, `(${holdAtStart})(1e9)`);
  await played.close();
  await waitForPasses(page, 2);
  await untilInGame(page, () => Module._tegularis_goals_found() === 1);
  await page.click('#goals');
  await untilInGame(page, () => Module._tegularis_goals_open() === 1);
  assert.equal(await page.$eval('#send', (b) => b.textContent), 'ランキングに送る');
  await sendFromPage(page, 'エリカ');
  assert.match(await boardSaid(page, /^スコア/), /^スコア 5 人中 \d 位、タイム 5 人中 \d 位$/);
  const entry = (await boardOf('api/goals/0?limit=100')).entries.find((e) => e.name === 'エリカ');
  assert.ok(entry);
  assert.equal(entry.play_frames, 73);
});

test('started again offline, a board\'s page still sends, once online; the service worker never answers the board', async () => {
  const browser = await player();
  const first = await openPage(browser, `${boardUrl}?lang=en`, `(${holdAtStart})(1e9)`);
  await waitForPasses(first, 2);
  await first.evaluate(() => navigator.serviceWorker.ready);
  // The board's part of the page is kept once asked for.
  await first.waitForFunction(async () => (await caches.keys()).length === 1 &&
    (await (await caches.open((await caches.keys())[0])).match('page-board.js')) !== undefined);
  await first.close();
  // Offline from the start: the page from the cache, the board as it was found.
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(`(${holdAtStart})(0)`);
  await page.setOfflineMode(true);
  await page.goto(`${boardUrl}?lang=en`, { waitUntil: 'load' });
  assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true);
  const passes = scriptPasses(await goal0Route(22));
  await feed(page, passes, passes.length + 1);
  await waitForPasses(page, passes.length + 1);
  // Nothing of the board comes from the cache.
  const asked = await page.evaluate(() => fetch('api/goals').then((r) => `answered ${r.status}`, () => 'not reached'));
  assert.equal(asked, 'not reached');
  await sendFromPage(page, 'Frank');
  await boardSaid(page, /can't be reached/);
  assert.equal(await waitingRuns(page), 1);
  await page.setOfflineMode(false);
  await boardSaid(page, /^Rank/);
  assert.ok((await boardOf('api/goals/0?limit=100')).entries.some((e) => e.name === 'Frank'));
});

test('a browser that gives the page no store still sends, the run waiting in the page\'s memory', async () => {
  const page = await playGoal0(await player(), 24, 'Object.defineProperty(window, "indexedDB", { value: undefined });');
  await sendFromPage(page, 'Grace');
  assert.match(await boardSaid(page, /^Rank/), /^Rank \d+ of \d+ by score/);
  assert.ok((await boardOf('api/goals/0?limit=100')).entries.some((e) => e.name === 'Grace'));
  assert.deepEqual(page.errors, []);
});

test('a page without a board loads nothing of it, asks no board and keeps nothing of it', async () => {
  const { server, url } = await startServer();
  const browser = await player();
  try {
    const page = await openPage(browser, `${url}?lang=en`, `(${holdAtStart})(1e9)`);
    await waitForPasses(page, 2);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(async () => (await caches.keys()).length === 1);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const files = await keptFiles(page);
    assert.ok(files.includes('page.js') && !files.includes('page-board.js'), files.join(' '));
    assert.deepEqual(page.requests.filter((r) => /page-board\.js|\/api\//.test(r)), []);
    assert.equal(await page.$('#send'), null);
    assert.deepEqual(page.errors, []);
  } finally {
    server.close();
  }
});
