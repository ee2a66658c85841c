// The board's panel in Debian's headless Chromium, against a real tegularis-board on
// 127.0.0.1 serving the page: a goal's board by score and by time with the player's own row
// marked and more rows on request, a name carried in by its code, the keys kept by the
// panel and given back, Watch playing an entry's run to its result screen as the Linux
// picture, an upright phone by touch with a long Japanese name, the address's goal, and
// Lighthouse's accessibility with the panel open.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  closeBrowser, holdAtStart, holdingFront, inGame, launchBrowser, nativeReplay, openPanel, root, rowsIn, run, scriptPasses, sendRun,
  startBoard, untilInGame, waitForPasses, watchTop,
} from './lib.mjs';

const RESULT = 5;
const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1 };
const PHONE_UPRIGHT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const LONG_NAME = '寿限無寿限無五劫の擦り切れ海砂利';  // 16 characters, as long as a name may be

// Goal 0's route with the square standing still `wait` passes after its fall: each wait
// is a run of its own, one second of play costing 50 points.
let route;
const waited = (wait) => (wait ? route.replace('\n12 .\n', `\n12 .\n${wait} .\n`) : route);
// Sent in this order: Ben and Aki tie on score (50, a second each) and Ben came first;
// by time Aki is the faster; Dee and the long name tie too (-50). Twenty more players
// (their waits found in before()) make a second page of rows.
const PLAYERS = [
  { name: 'Ben', wait: 10 }, { name: 'Aki', wait: 0 }, { name: 'Cho', wait: 60 }, { name: 'Dee', wait: 130 },
  { name: LONG_NAME, wait: 150 },
  ...Array.from({ length: 20 }, (_, i) => ({ name: `P${String(i).padStart(2, '0')}` })),
].map((player) => ({ ...player, key: randomBytes(16).toString('hex') }));
const BY_SCORE = PLAYERS.map((p) => p.name);
const BY_TIME = ['Aki', 'Ben', ...BY_SCORE.slice(2)];
const cho = PLAYERS[2];

let board, browser;

before(async () => {
  route = await readFile(join(root, 'routes', 'goal-00.txt'), 'utf8');
  // The twenty more wait from 300 passes on (six seconds of play, a tie on score), each
  // one a run that still reaches the goal: some waits put the jump out of step.
  let wait = 300;
  for (const player of PLAYERS.filter((p) => p.wait === undefined)) {
    for (;; ++wait) {
      const replayed = JSON.parse((await run(nativeReplay, ['--quiet', '-'], waited(wait))).stdout.toString());
      if (replayed.scene === RESULT && replayed.goal_id === 0) break;
    }
    player.wait = wait++;
  }
  board = await startBoard(['--rate', '1000']);
  for (const player of PLAYERS) {
    const sent = await sendRun(board.url, waited(player.wait), player.name, player.key);
    assert.equal(sent.status, 201, JSON.stringify(sent.body));
  }
  // Goal 3 has one entry, Aki's.
  const exit = await readFile(join(root, 'routes', 'goal-03.txt'), 'utf8');
  assert.equal((await sendRun(board.url, exit, 'Aki', PLAYERS[1].key)).status, 201);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await closeBrowser(browser);
  if (board) await board.stop();
});

async function open(context, viewport, { allow = Infinity, address = '?lang=ja', site = board.url } = {}) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(`(${holdAtStart})(${allow})`);
  await page.goto(site + address, { waitUntil: 'load' });
  await page.waitForSelector('#board-open:not([hidden])');
  return page;
}

// The rows shown: each one's cells' texts, and whether it is marked as the player's.
const shownRows = (page) => page.$$eval('#board-table tbody tr', (rows) => rows.map((row) => ({
  cells: [...row.cells].map((cell) => cell.textContent),
  own: row.classList.contains('own') && row.getAttribute('aria-current') === 'true',
})));
const names = async (page) => (await shownRows(page)).map((row) => row.cells[1].replace(/ \(.*\)$/, ''));

test('a goal\'s board by score and by time: the player\'s own row marked, more rows on request', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await open(context, DESKTOP);
    await page.click('#board-open');
    await rowsIn(page, 20);
    assert.deepEqual(await page.$$eval('#board-table th', (cells) => cells.map((c) => c.textContent)),
      ['順位', '名前', '総合スコア', '評価', 'クリアタイム', '日付', '再生']);
    assert.equal(await page.$eval('#board-caption', (c) => c.textContent), 'F チュートリアルで満足できる人：25 人');
    assert.deepEqual(await names(page), BY_SCORE.slice(0, 20));
    let rows = await shownRows(page);
    assert.deepEqual(rows.map((row) => row.cells[0]), Array.from({ length: 20 }, (_, i) => String(i + 1)));
    // Cho's row, in the game's words: score 0 is the band of its own, two seconds of play.
    assert.deepEqual(rows[2].cells.slice(2, 5), ['0', 'Special 感情を捨てた嶺上マシーン', '2秒']);
    assert.match(rows[2].cells[5], /^\d{4}-\d\d-\d\d$/);
    assert.ok(rows.every((row) => !row.own), 'a row is marked before the browser has a name');
    assert.equal(await page.$eval('#board-you', (p) => p.textContent), '名前はまだありません。初めてプレイを送るときに決めます。');

    // Cho's name carried in from another browser by its code: Cho's row is now the player's.
    await page.type('#board-paste', `${cho.key}:Cho`);
    await page.click('#board-use');
    await page.waitForFunction(() => document.getElementById('board-name-status').textContent === 'このブラウザーの名前を Cho にしました。');
    rows = await shownRows(page);
    assert.deepEqual(rows.map((row) => row.own), rows.map((_, i) => i === 2));
    assert.equal(rows[2].cells[1], 'Cho (あなた)');
    await page.click('#board-show-key');
    assert.equal(await page.$eval('#board-key-code', (input) => input.value), `${cho.key}:Cho`);

    // By time, then the rest of the board.
    await page.click('#board-by [data-by="time"]');
    await page.waitForFunction(() => document.querySelector('#board-table tbody td:nth-child(2)')?.textContent === 'Aki');
    await rowsIn(page, 20);
    assert.deepEqual(await names(page), BY_TIME.slice(0, 20));
    assert.equal((await shownRows(page))[0].cells[4], '1秒');
    await page.click('#board-more');
    await rowsIn(page, 25);
    assert.deepEqual(await names(page), BY_TIME);
    assert.equal(await page.$eval('#board-more', (b) => b.hidden), true, 'More with every row shown');

    // Another goal, and one nobody has reached.
    await page.select('#board-goal', '5');
    await page.waitForFunction(() => document.getElementById('board-status').textContent === 'このゴールにたどり着いた人はまだいません。');
    assert.equal(await page.$eval('#board-table', (t) => t.hidden), true);

    // Names are text: a name cell holds the name and at most the player's mark, and a
    // name that is markup never reaches the board.
    await page.select('#board-goal', '0');
    await rowsIn(page, 20);
    assert.ok(await page.$$eval('#board-table td:nth-child(2)', (cells) => cells.every((cell) =>
      [...cell.children].every((child) => child.className === 'you'))));
    assert.equal((await sendRun(board.url, waited(500), '<b>x</b>', randomBytes(16).toString('hex'))).status, 400);
    // In English, the game's English words.
    await page.click('#language');
    await page.waitForFunction(() => document.querySelector('#board-table th').textContent === 'Rank');
    rows = await shownRows(page);
    assert.deepEqual(rows[2].cells.slice(1, 5), ['Cho (you)', '0', 'Special Emotionless Rinshan Machine', '2 s']);
    assert.equal(await page.$eval('#board-caption', (c) => c.textContent), 'F Happy with Just the Tutorial: 25 players');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});

test('the panel keeps the keys in their order; Esc closes it and gives them back to the game', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await open(context, DESKTOP);
    await waitForPasses(page, 2);
    const cursor = () => inGame(page, () => Module._tegularis_title_cursor());
    await page.focus('#board-open');
    await page.keyboard.press('Enter');
    await rowsIn(page, 20);
    const focused = () => page.evaluate(() => {
      const element = document.activeElement;
      return element.id || element.dataset.by || element.textContent;
    });
    assert.equal(await focused(), 'board-goal');
    const order = [];
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('Tab');
      order.push(await focused());
    }
    assert.deepEqual(order, ['score', 'time', '観る']);
    // Keys in the panel stay there: the game's cursor does not move.
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await focused(), 'time');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await waitForPasses(page, (await inGame(page, () => Module._tegularis_passes())) + 5);
    assert.equal(await cursor(), 0);
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#board', (p) => p.hidden), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
    await page.keyboard.down('ArrowDown');
    await untilInGame(page, () => Module._tegularis_title_cursor() === 1);
    await page.keyboard.up('ArrowDown');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});

test('Watch on the top entry plays its run from the title to its result screen, as the Linux picture', async () => {
  const top = waited(PLAYERS[0].wait);
  const passes = scriptPasses(top).length;
  const context = await browser.createBrowserContext();
  try {
    // Every document of the tab is held at the run's last picture (presented a pass later).
    const page = await openPanel(context, board.url, 20, passes + 1);
    // The panel is beside the picture, which is fitted into the rest.
    const [canvasBox, panelBox] = await page.evaluate(() => ['canvas', 'board'].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    }));
    assert.ok(canvasBox.right <= panelBox.left + 0.01 && canvasBox.right > canvasBox.left, JSON.stringify([canvasBox, panelBox]));
    assert.equal(await watchTop(page, top), 0);
    // Watched, not played: nothing of it kept.
    assert.equal(await inGame(page, () => Module._tegularis_goals_found()), 0);
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});

test('an upright phone: the panel below the picture fits 390 x 844 and works by touch, a long Japanese name in its cell', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await open(context, PHONE_UPRIGHT);
    const tap = async (selector) => {
      const box = await page.$eval(selector, (element) => {
        element.scrollIntoView({ block: 'center' });
        const r = element.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      await page.touchscreen.tap(box.x, box.y);
      // A finger's next tap comes a moment later (two at once would be a double tap).
      await new Promise((resolve) => setTimeout(resolve, 400));
    };
    await tap('#board-open');
    await rowsIn(page, 20);
    for (const language of ['ja', 'en']) {
      if (language === 'en') {
        await tap('#board-close');
        await page.waitForSelector('#board', { hidden: true });
        await tap('#language');
        await page.waitForFunction(() => document.documentElement.lang === 'en');
        await tap('#board-open');
        await page.waitForFunction(() => document.querySelector('#board-table th')?.textContent === 'Rank');
        await rowsIn(page, 20);
      }
      const fit = await page.evaluate(() => {
        const box = (element) => element.getBoundingClientRect().toJSON();
        const panel = document.getElementById('board');
        const cells = [...document.querySelectorAll('#board-table td, #board-table th')];
        return {
          picture: box(document.getElementById('canvas')),
          panel: box(panel),
          across: panel.scrollWidth <= panel.clientWidth,
          table: box(document.getElementById('board-table')).right <= box(panel).right,
          cells: cells.filter((cell) => cell.scrollWidth > cell.clientWidth + 1).map((cell) => cell.textContent),
          pads: [...document.querySelectorAll('.pad')].every((pad) => pad.hidden),
          long: box([...document.querySelectorAll('#board-table td:nth-child(2)')].find((cell) => cell.textContent.startsWith('寿限無'))),
        };
      });
      assert.ok(fit.picture.bottom <= fit.panel.top + 0.01, `the panel covers the picture: ${JSON.stringify(fit)}`);
      assert.ok(fit.picture.width > 380, 'the picture is no longer the width of the phone');
      assert.deepEqual([fit.panel.left, fit.panel.right, fit.panel.bottom], [0, 390, 844]);
      assert.ok(fit.across && fit.table, 'the table is wider than the phone');
      assert.deepEqual(fit.cells, [], 'cells whose text does not fit');
      assert.ok(fit.long.right <= 390 && fit.long.width > 0);
      assert.ok(fit.pads, 'the touch controls are out while the panel has the keys');
    }
    await tap('#board-by [data-by="time"]');
    await page.waitForFunction(() => document.querySelector('#board-table tbody td:nth-child(2)')?.textContent === 'Aki');
    await tap('#board-close');
    assert.equal(await page.$eval('#board', (p) => p.hidden), true);
    assert.ok(await page.$$eval('.pad', (pads) => pads.every((pad) => !pad.hidden)), 'the touch controls are back');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});

test('a game that starts while the player types in the panel leaves the keys in the panel', async () => {
  const front = await holdingFront(board.url, 'tegularis-gothic.ttf');  // the game waits for its font
  const context = await browser.createBrowserContext();
  try {
    const page = await open(context, DESKTOP, { site: front.url });
    await page.click('#board-open');
    await rowsIn(page, 20);
    await page.type('#board-paste', cho.key);
    front.release();
    await page.waitForSelector('#loading', { hidden: true });  // the game has started and drawn
    assert.equal(await page.evaluate(() => document.activeElement.id), 'board-paste');
    await page.type('#board-paste', ':Cho');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('board-name-status').textContent === 'このブラウザーの名前を Cho にしました。');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    await front.close();
  }
});

test('opened at #send=CODE&goal=N, the panel shows goal N\'s board', async () => {
  const context = await browser.createBrowserContext();
  try {
    const code = 'tgr1:AAAAAAAAAAAA';
    const page = await open(context, DESKTOP, { address: `?lang=en#send=${code}&goal=3` });
    await page.waitForSelector('#board:not([hidden])');
    await rowsIn(page, 1);
    assert.equal(await page.$eval('#board-goal', (s) => s.value), '3');
    assert.equal(await page.$eval('#board-caption', (c) => c.textContent), 'D Emergency Exit: 1 player');
    assert.deepEqual(await names(page), ['Aki']);
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});

test('Lighthouse: accessibility scores 1 with the panel open, on a phone and a desktop', async () => {
  const { snapshot } = await import('lighthouse');
  const { default: desktop } = await import('lighthouse/core/config/desktop-config.js');
  for (const [name, viewport, config] of [['phone', PHONE_UPRIGHT, undefined], ['desktop', DESKTOP, desktop]]) {
    const context = await browser.createBrowserContext();
    try {
      const page = await open(context, viewport);
      await page.click('#board-open');
      await rowsIn(page, 20);
      await page.type('#board-paste', `${cho.key}:Cho`);
      await page.click('#board-use');
      // The name's code can be shown once the name is kept (the store answers in its own time).
      await page.waitForSelector('#board-show-key', { visible: true });
      await page.click('#board-show-key');
      const { lhr } = await snapshot(page, { config, flags: { onlyCategories: ['accessibility'], logLevel: 'error' } });
      const failing = Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 1).map((a) => `${a.id}: ${a.title}`);
      assert.equal(lhr.categories.accessibility.score, 1, `${name}: ${failing.join('; ')}`);
    } finally {
      await context.close();
    }
  }
});
