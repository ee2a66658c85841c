// The page in Debian's headless Chromium, served from 127.0.0.1: nothing requested from
// elsewhere, the same pixels as the Linux pictures of the same passes, real keys moving
// the cursor and starting play, a route fed pass by pass reaching its goal,
// play paced to 16 ms on a fast display, the first pad wherever the game runs, a one-line
// message when a file cannot load, a canvas losing its drawing context, the game's code
// under another type, on the page or without a worker, and the zip opened from the disk.
// The game runs in the worker that loads its files unless a check says otherwise.
import assert from 'node:assert/strict';
import { readdir, readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  allow, canvasPicture, closeBrowser, decodePng, differingPixels, feed, gameOf, holdAtStart, inGame, launchBrowser,
  linuxShot, openPage, dist, root, run, nativeReplay, nodeReplay, scriptPasses, startServer, tempDir, untilInGame, version,
  waitForPasses,
} from './lib.mjs';

const TITLE = 0, PLAY = 1, RESULT = 5;
let server, url, browser;
// The pages here speak the game's own language, whatever the browser's (devices.test.mjs
// checks the choice).
const JA = '?lang=ja';
// A browser that cannot hand a canvas to a worker: the game runs on the page.
const ON_THE_PAGE = 'delete HTMLCanvasElement.prototype.transferControlToOffscreen;';

async function open(allow = 0, extra) {
  const page = await openPage(browser, url + JA, `(${holdAtStart})(${allow}); ${extra || ''}`);
  return page;
}

function assertLocalOnly(page) {
  assert.ok(page.requests.length > 0);
  for (const request of page.requests) {
    assert.ok(request.startsWith(url) || request.startsWith('data:') || request.startsWith('blob:'),
      `a request left 127.0.0.1: ${request}`);
  }
  assert.deepEqual(page.errors, []);
}

const state = (page) => inGame(page, () => ({
  passes: Module._tegularis_passes(), scene: Module._tegularis_scene(), room: Module._tegularis_room(),
  cursor: Module._tegularis_title_cursor(), goal: Module._tegularis_goal(), score: Module._tegularis_total_score(),
}));

before(async () => {
  ({ server, url } = await startServer());
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await closeBrowser(browser);
  if (server) server.close();
});

test('the first frame is the Linux picture of the title, loaded from 127.0.0.1 only', async () => {
  const page = await open(2);
  await waitForPasses(page, 2);  // the second pass presents the first frame
  const picture = await canvasPicture(page);
  assert.equal(differingPixels(picture, await linuxShot('2 .\n', 1)), 0);
  assert.equal(await page.title(), 'TEGULARIS');
  assert.equal(await page.$eval('#message', (m) => m.hidden), true);
  assertLocalOnly(page);
  await page.close();
});

test('on a high-DPI screen the picture is scaled by whole multiples in real pixels, centred on black', async () => {
  const title = await linuxShot('2 .\n', 1);
  // Window (CSS pixels), real pixels a CSS pixel, and where the picture goes in real pixels.
  const cases = [
    { width: 700, height: 500, ratio: 2, scale: 2, x: 60, y: 20 },
    // 640 real pixels are 365.71... CSS pixels, which layout cannot hold exactly.
    { width: 700, height: 500, ratio: 1.75, scale: 1, x: 292, y: 197 },
    { width: 1234, height: 567, ratio: 3.5, scale: 4, x: 879, y: 32 },
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.ratio });
    await page.evaluateOnNewDocument(`(${holdAtStart})(2)`);
    await page.goto(url + JA, { waitUntil: 'load' });
    await waitForPasses(page, 2);
    await page.evaluate(() => { document.getElementById('tools').style.visibility = 'hidden'; });
    const shot = decodePng(Buffer.from(await page.screenshot({ type: 'png', captureBeyondViewport: false })));
    const { width, height } = shot;
    assert.deepEqual([width, height], [Math.round(c.width * c.ratio), Math.round(c.height * c.ratio)]);
    let wrong = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const inside = x >= c.x && x < c.x + 640 * c.scale && y >= c.y && y < c.y + 480 * c.scale;
        const want = inside ? (Math.floor((y - c.y) / c.scale) * 640 + Math.floor((x - c.x) / c.scale)) * 3 : -1;
        const i = (y * width + x) * 3;
        for (let k = 0; k < 3; ++k) if (shot.rgb[i + k] !== (want < 0 ? 0 : title.rgb[want + k])) { ++wrong; break; }
      }
    }
    assert.equal(wrong, 0, `${c.width} x ${c.height} at ${c.ratio}`);
    await page.close();
  }
});

test('a canvas that loses its drawing context keeps the game going and gets the picture back', async () => {
  const page = await open(Infinity);
  await waitForPasses(page, 2);
  // Lost: the cursor moves, nothing can be drawn, and the game runs on.
  await inGame(page, () => { Module.tegularisContext.isContextLost = () => true; });
  await page.keyboard.down('ArrowDown');
  await untilInGame(page, () => Module._tegularis_title_cursor() === 1);
  await page.keyboard.up('ArrowDown');
  await waitForPasses(page, (await state(page)).passes + 5);
  assert.equal(await page.$eval('#message', (m) => m.hidden), true);
  // Restored blank: the picture of now goes on, though the game drew it before.
  await inGame(page, () => {
    const context = Module.tegularisContext;
    delete context.isContextLost;
    context.fillStyle = '#808080';
    context.fillRect(0, 0, 640, 480);
    Module.canvas.dispatchEvent(new Event('contextrestored'));
  });
  await waitForPasses(page, (await state(page)).passes + 3);
  assert.equal(differingPixels(await canvasPicture(page), await linuxShot('2 .\ndown\n2 .\n', 4)), 0);
  assertLocalOnly(page);
  await page.close();
});

test('held keys move the cursor and start play', async () => {
  const page = await open(Infinity);
  await waitForPasses(page, 1);
  const waitFor = (check) => untilInGame(page, check);
  await page.keyboard.down('ArrowDown');
  await waitFor(() => Module._tegularis_title_cursor() === 1);
  await page.keyboard.up('ArrowDown');
  await page.keyboard.down('ArrowUp');
  await waitFor(() => Module._tegularis_title_cursor() === 0);
  await page.keyboard.up('ArrowUp');
  await page.keyboard.down('Enter');
  await waitFor(() => Module._tegularis_scene() === 1);
  await page.keyboard.up('Enter');
  // Held right, the square runs: its room stays 0 and the picture goes on changing.
  const first = await canvasPicture(page);
  await page.keyboard.down('ArrowRight');
  const start = (await state(page)).passes;
  await waitForPasses(page, start + 20);
  await page.keyboard.up('ArrowRight');
  const later = await state(page);
  assert.deepEqual([later.scene, later.room], [PLAY, 0]);
  assert.ok(differingPixels(first, await canvasPicture(page)) > 0);
  assertLocalOnly(page);
  await page.close();
});

test('keys are let go when the page loses focus, and a hidden page runs no pass', async () => {
  const hiding = `Object.defineProperty(document, 'hidden', { get: () => !!window.fakeHidden });
    Object.defineProperty(document, 'visibilityState', { get: () => (window.fakeHidden ? 'hidden' : 'visible') });`;
  const page = await open(Infinity, hiding);
  await waitForPasses(page, 1);
  await page.keyboard.down('Enter');
  await untilInGame(page, () => Module._tegularis_scene() === 1);
  await page.keyboard.up('Enter');
  const x = () => inGame(page, () => Module._tegularis_player_x());
  const after = async (count) => waitForPasses(page, (await state(page)).passes + count);
  await page.keyboard.down('ArrowRight');
  await after(10);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await after(2);
  const stopped = await x();
  await after(10);
  assert.equal(await x(), stopped, 'the square still runs with the page out of focus');
  await page.keyboard.up('ArrowRight');

  await page.evaluate(() => { window.fakeHidden = true; document.dispatchEvent(new Event('visibilitychange')); });
  const held = (await state(page)).passes;
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal((await state(page)).passes, held, 'passes ran while the page was hidden');
  await page.evaluate(() => { window.fakeHidden = false; document.dispatchEvent(new Event('visibilitychange')); });
  await waitForPasses(page, held + 5);
  await page.close();
});

test('play starts in room 0 with the Linux picture of the same pass', async () => {
  const script = 'down\n.\nup\n.\nenter\n12 right\n6 z\n10 .\n';
  const passes = scriptPasses(script);
  const page = await open(0);
  await feed(page, passes, passes.length + 1);
  await waitForPasses(page, passes.length + 1);
  const now = await state(page);
  assert.deepEqual([now.scene, now.room], [PLAY, 0]);
  assert.equal(differingPixels(await canvasPicture(page), await linuxShot(script, passes.length)), 0);
  assertLocalOnly(page);
  await page.close();
});

test('a route fed pass by pass reaches its goal\'s result screen, which names the goals screen\'s key', async () => {
  const route = await readFile(join(root, 'routes', 'goal-08.txt'), 'utf8');
  const linux = JSON.parse((await run(nativeReplay, ['--quiet', '-'], route)).stdout.toString());
  assert.deepEqual([linux.scene, linux.goal_id], [RESULT, 8]);
  const passes = scriptPasses(route);
  const page = await open(0);
  await feed(page, passes, passes.length + 1);
  await waitForPasses(page, passes.length + 1, 300000);
  const end = await state(page);
  assert.deepEqual([end.scene, end.goal, end.score], [RESULT, 8, linux.total_score]);
  // The Linux picture, but for the line naming the goals screen's key at the bottom left,
  // which shows on the result screen of the player's own run (never in --shot).
  const picture = await canvasPicture(page), linuxPicture = await linuxShot(route, passes.length);
  const HINT_TOP = 448, HINT_BOTTOM = 472;
  const band = (p, top, bottom) => ({ width: p.width, height: bottom - top, rgb: p.rgb.subarray(top * p.width * 3, bottom * p.width * 3) });
  assert.equal(differingPixels(band(picture, 0, HINT_TOP), band(linuxPicture, 0, HINT_TOP)), 0);
  assert.equal(differingPixels(band(picture, HINT_BOTTOM, 480), band(linuxPicture, HINT_BOTTOM, 480)), 0);
  assert.ok(differingPixels(band(picture, HINT_TOP, HINT_BOTTOM), band(linuxPicture, HINT_TOP, HINT_BOTTOM)) > 0,
    'no line names the goals screen\'s key');
  assertLocalOnly(page);
  await page.close();
});

// A display at 125 Hz: menus run a pass per frame, play never faster than one per 16 ms.
test('play keeps 16 ms between frames on a fast display; menus follow the display', async () => {
  // Each pass is timed by its frame's own time, as the game is: the moment the game's
  // script runs within the frame varies by a millisecond or more. The display is made fast
  // where the game runs, from its next frame on.
  const page = await open(Infinity);
  await waitForPasses(page, 1);
  await inGame(page, () => {
    self.requestAnimationFrame = (f) => setTimeout(() => f(self.frameTime = performance.now()), 8);
    self.starts = [];
    const hold = Module.beforePass;
    Module.beforePass = (n) => {
      if (self.frameTime !== undefined) self.starts.push([self.frameTime, Module._tegularis_scene()]);
      return hold(n);
    };
  });
  await untilInGame(page, () => self.starts.length >= 60);
  await page.keyboard.down('Enter');
  await untilInGame(page, () => self.starts.filter((s) => s[1] === 1).length >= 60);
  await page.keyboard.up('Enter');
  const starts = await inGame(page, () => self.starts);
  const gaps = (scene) => starts.slice(1).map((s, i) => [s[0] - starts[i][0], s[1], starts[i][1]])
    .filter(([, a, b]) => a === scene && b === scene).map(([gap]) => gap);
  const play = gaps(PLAY);
  const menus = gaps(TITLE);
  // now_ms counts whole milliseconds: 16 of them are more than 15 real ones.
  assert.ok(Math.min(...play) > 15, `a play pass came ${Math.min(...play)} ms after the one before`);
  assert.ok(Math.min(...menus) < 14, `menu passes no faster than ${Math.min(...menus)} ms apart`);
  await page.close();
});

// A pad with the standard mapping, plugged in and out while the game runs: the D-pad and
// the stick (beyond 35 % of its travel) run the square; unplugged, it does nothing.
function fakePad() {
  const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  let plugged = false;
  navigator.getGamepads = () => [plugged ? pad : null];
  const announce = (type) => {
    const event = new Event(type);
    Object.defineProperty(event, 'gamepad', { value: pad });
    window.dispatchEvent(event);
  };
  window.pad = {
    plug: () => { plugged = true; pad.connected = true; announce('gamepadconnected'); },
    unplug: () => { plugged = false; pad.connected = false; announce('gamepaddisconnected'); },
    set: (button, axisX) => {
      pad.buttons.forEach((b, i) => { b.pressed = i === button; b.value = i === button ? 1 : 0; });
      pad.axes[0] = axisX;
      pad.timestamp += 1;
    },
  };
}

// In its worker the game hears of the pad from the page; on the page SDL sees it itself.
test('the first pad runs the square with its D-pad and stick, plugged in or out at any time', async (t) => {
  for (const [where, browserLacks] of [['in the worker', ''], ['on the page', ON_THE_PAGE]]) {
    await t.test(where, async () => {
      const page = await open(Infinity, `(${fakePad})(); ${browserLacks}`);
      await padRunsTheSquare(page);
      await page.close();
    });
  }
});

async function padRunsTheSquare(page) {
  await waitForPasses(page, 1);
  await page.keyboard.down('Enter');
  await untilInGame(page, () => Module._tegularis_scene() === 1);
  await page.keyboard.up('Enter');
  await page.evaluate(() => window.pad.plug());
  // Runs `setting` for 20 passes and returns how far the square went.
  const travel = async (button, axisX) => {
    await page.evaluate((b, x) => window.pad.set(b, x), button, axisX);
    const x0 = await inGame(page, () => Module._tegularis_player_x());
    await waitForPasses(page, (await state(page)).passes + 20);
    const x1 = await inGame(page, () => Module._tegularis_player_x());
    await page.evaluate(() => window.pad.set(-1, 0));
    await waitForPasses(page, (await state(page)).passes + 5);
    return x1 - x0;
  };
  const DPAD_LEFT = 14, DPAD_RIGHT = 15, NONE = -1;
  assert.ok(await travel(DPAD_RIGHT, 0) > 0, 'the D-pad did not run right');
  assert.ok(await travel(DPAD_LEFT, 0) < 0, 'the D-pad did not run left');
  assert.equal(await travel(NONE, 0.3), 0, 'the stick ran at 30 %');
  assert.ok(await travel(NONE, 0.5) > 0, 'the stick did not run at 50 %');
  assert.ok(await travel(NONE, -0.5) < 0, 'the stick did not run left at 50 %');
  await page.evaluate(() => window.pad.unplug());
  assert.equal(await travel(DPAD_RIGHT, 0.9), 0, 'an unplugged pad still ran the square');
  await page.evaluate(() => window.pad.plug());
  assert.ok(await travel(DPAD_RIGHT, 0) > 0, 'the pad plugged in again did not run the square');
}

test('the page\'s catalogues have every text in every language, each with the same places to fill', async () => {
  // The page's own and its board's part's, which the board's part adds to the page's.
  const catalogues = await Promise.all(['page.json', 'page-board.json'].map(async (file) =>
    [file, JSON.parse(await readFile(join(root, 'po', file), 'utf8'))]));
  const places = (line) => [...line.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();
  for (const [file, catalogue] of catalogues) {
    assert.deepEqual(Object.keys(catalogue).sort(), ['en', 'ja'], file);
    const names = Object.keys(catalogue.en).sort();
    for (const [language, texts] of Object.entries(catalogue)) {
      assert.deepEqual(Object.keys(texts).sort(), names, `${file} ${language}`);
      for (const name of names) {
        assert.equal(typeof texts[name], 'string', `${file} ${language} ${name}`);
        assert.ok(texts[name].trim() !== '', `${file} ${language} ${name} is empty`);
        assert.deepEqual(places(texts[name]), places(catalogue.en[name]), `${file} ${language} ${name}`);
      }
    }
  }
  // A name in both would be the board's text in one and the page's in the other.
  const [[, page], [, board]] = catalogues;
  for (const name of Object.keys(board.en)) assert.ok(!Object.hasOwn(page.en, name), `${name} is in both catalogues`);
  // Every name the page's scripts ask for is there: the page's own in its catalogue, the
  // board's part's in either (the page's lines, such as storeClosed, are the board's too).
  const script = (file) => readFile(join(dist, 'web', file), 'utf8');
  const asked = (source) => [...source.matchAll(/\btext(?:In)?\((?:"en", )?"(\w+)"/g)].map((m) => m[1])
    .filter((name) => name !== 'en' && name !== 'ja');  // textIn("en", name): a language
  const pageAsks = asked(await script('page.js'));
  const boardAsks = asked(await script('page-board.js'));
  assert.ok(pageAsks.length > 10, `page.js asks for ${pageAsks.length} texts by name`);
  assert.ok(boardAsks.length > 20, `page-board.js asks for ${boardAsks.length} texts by name`);
  for (const name of pageAsks) assert.ok(Object.hasOwn(page.en, name), `page.js asks for ${name}`);
  for (const name of boardAsks) {
    assert.ok(Object.hasOwn(board.en, name) || Object.hasOwn(page.en, name), `page-board.js asks for ${name}`);
  }
  // The board's table's headers, named in its markup, are the board's texts.
  const headers = [...(await script('page-board.js')).matchAll(/data-text="(\w+)"/g)].map((m) => m[1]);
  assert.ok(headers.length > 0, 'the board\'s table names no headers');
  for (const name of headers) assert.ok(Object.hasOwn(board.en, name), `the board's table asks for ${name}`);
});

test('a page whose font, game or loader cannot load says so in one line', async () => {
  const damaged = (request, response) => response.writeHead(200, { 'Content-Type': 'font/ttf' }).end(Buffer.alloc(4096, 7));
  for (const [file, answer, says] of [
    ['tegularis-gothic.ttf', null, 'tegularis-gothic\\.ttf'], ['tegularis.wasm', null, 'tegularis\\.wasm'],
    ['tegularis.js', null, 'tegularis\\.js'], ['loader.js', null, 'loader\\.js'],
    ['tegularis-gothic.ttf', damaged, "the page's font did not load"],
  ]) {
    const failing = await startServer({ [file]: answer || ((request, response) => response.writeHead(404).end('not found')) });
    try {
      const page = await browser.newPage();
      await page.goto(failing.url, { waitUntil: 'load' });
      await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 20000 });
      const message = await page.$eval('#message', (m) => m.textContent);
      assert.match(message, new RegExp(`^TEGULARIS can't start: .*${says}`));
      assert.equal(await page.$eval('#loading', (l) => l.hidden), true);
      assert.ok(!message.includes('\n'));
      await page.close();
    } finally {
      failing.server.close();  // a server left open would keep the checks from ending
    }
  }
});

// The game's files come through a worker, which runs the game on the canvas the page hands
// it; a browser that cannot hand a canvas over gets the files on the page and runs the game
// there, and a page that cannot start a worker loads the files itself.
test('the game starts from a server that sends its code under another type, without a worker, and on the page', async () => {
  const wasm = await readFile(join(dist, 'web', 'tegularis.wasm'));
  for (const [type, browserLacks, asked, where] of [
    ['application/octet-stream', '', 2, 'worker'],
    ['application/wasm', 'window.Worker = undefined;', 1, 'page'],
    ['application/wasm', ON_THE_PAGE, 1, 'page'],
  ]) {
    let sent = 0;
    const other = await startServer({ 'tegularis.wasm': (request, response) => {
      // The service worker's copy for offline play, once the game runs, is not the game's.
      if (!String(request.headers.referer).endsWith('/sw.js')) ++sent;
      response.writeHead(200, { 'Content-Type': type }).end(wasm);
    } });
    try {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(`(${holdAtStart})(2)`);
      if (browserLacks) await page.evaluateOnNewDocument(browserLacks);
      await page.goto(other.url + JA, { waitUntil: 'load' });
      await waitForPasses(page, 2);
      assert.equal((await gameOf(page)) === page.mainFrame() ? 'page' : 'worker', where, browserLacks);
      assert.equal(await page.$eval('#message', (m) => m.hidden), true);
      assert.equal(differingPixels(await canvasPicture(page), await linuxShot('2 .\n', 1)), 0, browserLacks);
      // Under another type, compiled the slower way from a second fetch.
      assert.equal(sent, asked, `${type}: the game's code was asked for ${sent} times`);
      await page.close();
    } finally {
      other.server.close();
    }
  }
});

test('the zip, unpacked and opened from the disk, plays', async () => {
  const zip = `tegularis-${version}-web.zip`;
  const dir = await tempDir();
  try {
    const unpacked = await run('unzip', ['-q', join(dist, zip), '-d', dir]);
    assert.equal(unpacked.status, 0, String(unpacked.stderr));
    const [folder] = await readdir(dir);
    // The game's font, derived from IPAGothic, travels with its licence and the note of
    // how it was made and how to put the original back.
    const files = await readdir(join(dir, folder));
    assert.ok(files.includes('tegularis-gothic.ttf') && files.includes('tegularis-gothic-LICENSE.txt'), files.join(' '));
    assert.ok(!files.some((f) => f.startsWith('ipag')), files.join(' '));
    const readme = await readFile(join(dir, folder, 'README.txt'), 'utf8');
    assert.match(readme, /subset_font\.py \/usr\/share\/fonts\/opentype\/ipafont-gothic\/ipag\.ttf/);
    assert.match(readme, /TEGULARIS_ORIGINAL_FONT=1 scripts\/web/);
    const page = await openPage(browser, `file://${join(dir, folder, 'index.html')}${JA}`, `(${holdAtStart})(2)`);
    await waitForPasses(page, 2);
    assert.equal(differingPixels(await canvasPicture(page), await linuxShot('2 .\n', 1)), 0);
    assert.equal(await page.$eval('#message', (m) => m.hidden), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});

// --- the player's records ---------------------------------------------------------------

// The files of the records kept in the page's store (IndexedDB), as { name: text }.
const storedRecords = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const opening = indexedDB.open('tegularis', 1);
  opening.onerror = () => reject(opening.error);
  opening.onsuccess = () => {
    const files = {};
    const cursor = opening.result.transaction('records').objectStore('records').openCursor();
    cursor.onsuccess = () => {
      if (!cursor.result) return resolve(files);
      files[cursor.result.key] = new TextDecoder().decode(cursor.result.value);
      cursor.result.continue();
    };
  };
}));

test('a goal reached is kept across a reload, and the Goals button counts it and opens the goals screen', async () => {
  const route = await readFile(join(root, 'routes', 'goal-00.txt'), 'utf8');
  const passes = scriptPasses(route);
  // A browser profile of its own: no record of another check's.
  const context = await browser.createBrowserContext();
  try {
    // What the Share button copies (this browser has no share sheet).
    const clipboard = `Object.defineProperty(navigator, 'share', { value: undefined });
      Object.defineProperty(navigator, 'clipboard', { value: { writeText: (text) => { window.copied = text; return Promise.resolve(); } } });`;
    const page = await openPage(context, url + JA, `(${holdAtStart})(0); ${clipboard}`);
    assert.equal(await page.$eval('#share', (b) => b.hidden), true);
    await feed(page, passes, passes.length + 1);
    await waitForPasses(page, passes.length + 1);
    assert.deepEqual([(await state(page)).scene, (await state(page)).goal], [RESULT, 0]);
    let files = {};
    for (const deadline = Date.now() + 10000; Date.now() < deadline; await new Promise((r) => setTimeout(r, 50))) {
      files = await storedRecords(page);
      if (Object.keys(files).length > 0) break;
    }
    const names = Object.keys(files);
    assert.equal(names.length, 1, `stored: ${names}`);
    assert.match(names[0], /^goal-00-/);
    // The kept run is a replay script the Linux tool plays to the same goal.
    const replayed = JSON.parse((await run(nativeReplay, ['--quiet', '-'], files[names[0]])).stdout.toString());
    assert.deepEqual([replayed.scene, replayed.goal_id], [RESULT, 0]);
    // On its result screen the run is shared as a link the replay tool plays to the same goal.
    await page.waitForFunction(() => !document.getElementById('share').hidden);
    await page.click('#share');
    await page.waitForFunction(() => window.copied !== undefined);
    const link = await page.evaluate(() => window.copied);
    assert.ok(link.startsWith(`${url}${JA}#run=tgr1:`), link);
    const linked = JSON.parse((await run(nativeReplay, ['--quiet', link])).stdout.toString());
    assert.deepEqual([linked.scene, linked.goal_id, linked.total_score], [RESULT, 0, replayed.total_score]);

    await page.reload({ waitUntil: 'load' });
    await allow(page, 1e9);
    await waitForPasses(page, 2);
    assert.equal(await inGame(page, () => Module._tegularis_goals_found()), 1);
    // The Goals button says so, and opens the goals screen.
    await page.waitForFunction(() => document.getElementById('goals').getAttribute('aria-label') === 'ゴール: 20 個中 1 個発見');
    await page.click('#goals');
    await untilInGame(page, () => Module._tegularis_goals_open() === 1);
    // Opening it keeps the stored run as it was.
    assert.deepEqual(Object.keys(await storedRecords(page)), names);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await context.close();
  }
});

test('a link watches its run from the title to the result screen, as the Linux picture, and keeps nothing', async () => {
  const file = join(root, 'routes', 'goal-00.txt');
  const route = await readFile(file, 'utf8');
  const passes = scriptPasses(route).length;
  const linked = await run('node', [nodeReplay, '--link', file]);
  assert.equal(linked.status, 0, linked.stderr);
  const code = linked.stdout.toString().trim();
  const context = await browser.createBrowserContext();
  try {
    // The picture of a pass is presented in the next.
    const page = await openPage(context, `${url}${JA}#run=${code}`, `(${holdAtStart})(${passes + 1})`);
    await waitForPasses(page, passes + 1);
    const end = await state(page);
    assert.deepEqual([end.scene, end.goal], [RESULT, 0]);
    assert.equal(differingPixels(await canvasPicture(page), await linuxShot(route, passes)), 0);
    // Watched, not played: nothing kept, nothing of the player's to share.
    assert.equal(await inGame(page, () => Module._tegularis_goals_found()), 0);
    assert.equal(await page.$eval('#share', (b) => b.hidden), true);
    assert.equal(await page.$eval('#message', (m) => m.hidden), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await context.close();
  }
});

// Puts `fragment` in the address of the page's document, and waits until a new document
// has loaded in its place (the fragment alone changing is no load).
async function loadedAgain(page, fragment) {
  await page.evaluate((fragment) => { window.before = true; location.hash = fragment; }, fragment)
    .catch(() => { /* the new document came at once */ });
  for (const deadline = Date.now() + 30000; ; await new Promise((resolve) => setTimeout(resolve, 50))) {
    const loaded = await page.evaluate(() => window.before === undefined && document.readyState === 'complete')
      .catch(() => false);
    if (loaded) return;
    if (Date.now() > deadline) throw new Error(`${fragment} loaded no new document`);
  }
}

test('a link\'s code leaves the address once watched; a second link pasted into the tab is watched as a fresh load', async () => {
  const file = join(root, 'routes', 'goal-00.txt');
  const passes = scriptPasses(await readFile(file, 'utf8')).length;
  const linked = await run('node', [nodeReplay, '--link', file]);
  assert.equal(linked.status, 0, linked.stderr);
  const code = linked.stdout.toString().trim();
  const context = await browser.createBrowserContext();
  try {
    // Every document of this tab held at the run's last picture.
    const page = await openPage(context, `${url}${JA}#run=${code}`, `(${holdAtStart})(${passes + 1})`);
    const watched = async () => {
      await waitForPasses(page, passes + 1);
      const end = await state(page);
      return end.scene === RESULT && end.goal === 0;
    };
    assert.ok(await watched(), 'the link\'s run was not watched');
    assert.equal(page.url(), url + JA, 'the code stays in the address');
    // A reload starts the game, not the run again.
    await page.reload({ waitUntil: 'load' });
    assert.equal(await watched(), false, 'a reload watched the run again');
    // A fragment that is no run's changes nothing; a run's link in the address of the open
    // tab loads the page again and watches it.
    await page.evaluate(() => { window.before = true; location.hash = '#elsewhere'; });
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await page.evaluate(() => window.before), true, 'a fragment that is no run reloaded the page');
    await loadedAgain(page, `#run=${code}`);
    assert.ok(await watched(), 'the pasted link\'s run was not watched');
    assert.equal(page.url(), url + JA);
    // One that cannot be watched is refused as a fresh load refuses it.
    await loadedAgain(page, '#run=tgr1:AAAAAAAAAAAA');
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    assert.match(await page.$eval('#message', (m) => m.textContent), /^このプレイは再生できません: \S/);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await context.close();
  }
});

test('a link whose code is damaged says so in one sentence, and the game plays', async () => {
  const page = await openPage(browser, `${url}${JA}#run=tgr1:AAAAAAAAAAAA`, `(${holdAtStart})(1e9)`);
  await page.waitForFunction(() => !document.getElementById('message').hidden);
  const said = await page.$eval('#message', (m) => m.textContent);
  assert.match(said, /^このプレイは再生できません: \S/);
  assert.ok(!said.includes('\n'));
  await waitForPasses(page, 2);
  await page.keyboard.down('Enter');
  await untilInGame(page, () => Module._tegularis_scene() === 1);
  await page.keyboard.up('Enter');
  assert.equal(await page.$eval('#message', (m) => m.hidden), true, 'the sentence stays once the player plays');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a browser that gives the page no store plays on, and says once that it keeps no records', async () => {
  // The game runs on the page here, where the store can be taken away before it starts.
  const page = await browser.newPage();
  const said = [], errors = [];
  page.on('console', (message) => { if (message.type() === 'error') said.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.evaluateOnNewDocument(`(${holdAtStart})(1e9); ${ON_THE_PAGE}
    Object.defineProperty(window, 'indexedDB', { value: undefined });`);
  await page.goto(url + JA, { waitUntil: 'load' });
  await waitForPasses(page, 2);
  await page.keyboard.down('Enter');
  await untilInGame(page, () => Module._tegularis_scene() === 1);
  await page.keyboard.up('Enter');
  assert.equal(await page.$eval('#message', (m) => m.hidden), true);
  assert.equal(said.filter((line) => line.includes('records')).length, 1, said.join('\n'));
  assert.deepEqual(errors, []);
  await page.close();
});

test('a later page that raises the store\'s version is not blocked by this one, which says it keeps no more records', async () => {
  const context = await browser.createBrowserContext();
  try {
    for (const [where, extra] of [['in the worker', ''], ['on the page', ON_THE_PAGE]]) {
      const page = await openPage(context, url + JA, `(${holdAtStart})(1e9); ${extra}`);
      await waitForPasses(page, 2);
      // The game has its records from the store once it runs; the later page opens it at
      // the next version, as a later release that changes its shape would.
      const outcome = await page.evaluate(() => new Promise((resolve) => {
        const opening = indexedDB.open('tegularis', 2);
        opening.onblocked = () => resolve('blocked');
        opening.onerror = () => resolve(String(opening.error));
        opening.onsuccess = () => {
          opening.result.close();
          resolve('opened');
        };
      }));
      assert.equal(outcome, 'opened', where);
      await page.waitForFunction(() => !document.getElementById('message').hidden);
      assert.match(await page.$eval('#message', (m) => m.textContent), /新しい版/, where);
      // The game plays on.
      await page.keyboard.down('Enter');
      await untilInGame(page, () => Module._tegularis_scene() === 1);
      await page.keyboard.up('Enter');
      assert.deepEqual(page.errors, [], where);
      // The next page starts from a store of the first version again.
      await page.evaluate(() => new Promise((resolve) => {
        const deleting = indexedDB.deleteDatabase('tegularis');
        deleting.onsuccess = deleting.onerror = deleting.onblocked = resolve;
      }));
      await page.close();
    }
  } finally {
    await context.close();
  }
});
