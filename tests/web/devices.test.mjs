// The page on every device, in Debian's headless Chromium: touch controls on phones (never
// on a desktop) beside the picture, acting through the keys' path; the progress bar on a
// slow connection; what the server compresses; the second visit offline from the service
// worker's cache, which never keeps files of two releases; the page inside another
// origin's frame; the language; and Lighthouse's accessibility, best practices and SEO
// audits.
import assert from 'node:assert/strict';
import { cp, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { get as httpGet } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import {
  allow, canvasPicture, closeBrowser, decodePng, differingPixels, dist, gameOf, holdAtStart, inGame, launchBrowser,
  linuxShot, nodeReplay, root, run, startServer, throttle, untilInGame, waitForPasses,
} from './lib.mjs';
import { precompress, serve } from '../../web/serve.mjs';

const PLAY = 1;
let server, url, browser;

before(async () => {
  ({ server, url } = await startServer());
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await closeBrowser(browser);
  if (server) server.close();
});

const PHONE_LANDSCAPE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const PHONE_UPRIGHT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1 };

async function openOn(viewport, allow = Infinity, extra = '', address = url) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  if (process.env.DEBUG_PAGE) {
    page.on('console', (m) => console.log('console:', m.text()));
    await page.evaluateOnNewDocument(await readFile(process.env.DEBUG_PAGE, 'utf8'));
  }
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(`(${holdAtStart})(${allow}); ${extra}`);
  await page.goto(address, { waitUntil: 'load' });
  return page;
}

const passes = (page) => inGame(page, () => Module._tegularis_passes());
const after_ = async (page, count) => waitForPasses(page, (await passes(page)) + count);
const player = (page) => inGame(page, () => ({ x: Module._tegularis_player_x(), y: Module._tegularis_player_y() }));
// Until `check`, run where the game runs, is true.
const until = (page, check, arg) => untilInGame(page, check, arg);

// The centre of a touch button, by its aria-label (English: the browser here speaks it).
async function centre(page, label) {
  const box = await page.$eval(`.pad button[aria-label="${label}"]`, (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  return box;
}
async function touch(page, label) {
  const { x, y } = await centre(page, label);
  return page.touchscreen.touchStart(x, y);
}
async function tap(page, label, check) {
  const finger = await touch(page, label);
  await until(page, check);
  await finger.end();
}

// The visible rectangles of the page's controls and of the canvas, in CSS pixels.
const rects = (page) => page.evaluate(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
  const buttons = [...document.querySelectorAll('button')].filter((b) => b.getClientRects().length > 0)
    .map((b) => ({ label: b.getAttribute('aria-label'), ...box(b) }));
  return { canvas: box(document.getElementById('canvas')), buttons, backing: [canvas.width, canvas.height] };
});
const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

test('touch controls show on phones, beside the picture, and never on a desktop', async () => {
  const desktop = await openOn(DESKTOP, 2);
  await waitForPasses(desktop, 2);
  const onDesktop = await rects(desktop);
  assert.deepEqual(onDesktop.buttons.map((b) => b.label), ['Goals: 0 of 20 found', 'Switch to Japanese', 'Full screen']);
  await desktop.close();

  const LABELS = ['Up', 'Down', 'Left', 'Right', 'A', 'B', 'Start', 'Back', 'Self-destruct'];
  for (const [name, viewport] of [['landscape', PHONE_LANDSCAPE], ['upright', PHONE_UPRIGHT]]) {
    const page = await openOn(viewport, 2);
    await waitForPasses(page, 2);
    const { canvas, buttons, backing } = await rects(page);
    for (const label of LABELS) assert.ok(buttons.some((b) => b.label === label), `${name}: no ${label} button`);
    for (const b of buttons) {
      assert.ok(b.w >= 48 && b.h >= 48, `${name}: ${b.label} is ${b.w} x ${b.h}`);
      assert.ok(!overlaps(b, canvas), `${name}: ${b.label} covers the picture`);
      assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.w <= viewport.width && b.y + b.h <= viewport.height, `${name}: ${b.label} is off screen`);
    }
    // The canvas holds the picture's own pixels; the page shows it in whole multiples of
    // real pixels in landscape, fitted to the width upright.
    assert.deepEqual(backing, [640, 480]);
    const shown = [Math.round(canvas.w * 3), Math.round(canvas.h * 3)];
    if (name === 'landscape') assert.ok(shown[0] % 640 === 0 && shown[1] === shown[0] * 3 / 4, `shown at ${shown}`);
    else assert.ok(shown[0] >= viewport.width * 3 - 4 && Math.abs(shown[0] * 3 - shown[1] * 4) < 4, `shown at ${shown}`);
    const shot = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
    // The picture's lit pixels span more than the whole multiple (once, 640 real pixels)
    // would give upright: there it is fitted to the width.
    let left = Infinity, right = -1;
    for (let y = 0; y < shot.height; ++y) {
      for (let x = Math.round(canvas.x * 3); x < Math.round((canvas.x + canvas.w) * 3); ++x) {
        const i = (y * shot.width + x) * 3;
        if (shot.rgb[i] + shot.rgb[i + 1] + shot.rgb[i + 2] > 60) { left = Math.min(left, x); right = Math.max(right, x); }
      }
    }
    if (name === 'upright') assert.ok(right - left > 640, `the upright picture spans only ${right - left} real pixels`);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

// The picture in the landscape phone's canvas, sampled back to 640 x 480 (whole multiples).
async function phonePicture(page) {
  await page.evaluate(() => { for (const p of document.querySelectorAll('.pad')) p.style.visibility = 'hidden'; });
  const shot = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
  await page.evaluate(() => { for (const p of document.querySelectorAll('.pad')) p.style.visibility = ''; });
  const { canvas } = await rects(page);
  const scale = Math.round(canvas.w * 3 / 640);
  const x0 = Math.round(canvas.x * 3);
  const y0 = Math.round(canvas.y * 3);
  const rgb = Buffer.alloc(640 * 480 * 3);
  for (let y = 0; y < 480; ++y) {
    for (let x = 0; x < 640; ++x) shot.rgb.copy(rgb, (y * 640 + x) * 3, ((y0 + y * scale) * shot.width + x0 + x * scale) * 3, ((y0 + y * scale) * shot.width + x0 + x * scale) * 3 + 3);
  }
  return { width: 640, height: 480, rgb };
}

test('a tap on Down moves the title\'s cursor as the key does: the Linux picture of the same passes', async () => {
  const page = await openOn(PHONE_LANDSCAPE, 2, '', url + '?lang=en');
  await waitForPasses(page, 2);
  const finger = await touch(page, 'Down');
  await allow(page, 3);
  await waitForPasses(page, 3);
  await finger.end();
  await allow(page, 5);
  await waitForPasses(page, 5);
  assert.equal(await inGame(page, () => Module._tegularis_title_cursor()), 1);
  assert.equal(differingPixels(await phonePicture(page), await linuxShot('2 .\ndown\n2 .\n', 4, 'en')), 0);
  await page.close();
});

// A standard pad the page can plug in, its buttons set by the test.
const fakePad = `(() => {
  const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  let plugged = false;
  window.testPad = pad;
  navigator.getGamepads = () => [plugged ? pad : null];
  window.plugPad = () => {
    plugged = true;
    const event = new Event('gamepadconnected');
    Object.defineProperty(event, 'gamepad', { value: pad });
    window.dispatchEvent(event);
  };
})();`;

test('the small touch buttons say what they do, in the chosen language', async () => {
  for (const [language, back, giveUp] of [['en', 'Back', 'Self-destruct'], ['ja', '戻る', '自害']]) {
    const page = await openOn(PHONE_LANDSCAPE, 2, '', `${url}?lang=${language}`);
    await waitForPasses(page, 2);
    const said = await page.$$eval('.pad button.small', (buttons) =>
      buttons.map((b) => [b.dataset.code, b.textContent, b.getAttribute('aria-label')]));
    assert.deepEqual(said, [['Escape', back, back], ['KeyG', giveUp, giveUp], ['Enter', 'Start',
      language === 'en' ? 'Start' : 'スタート']], language);
    await page.close();
  }
});

// Once the game names DEVICE (0 the keys, 1 the pad, 2 the touch buttons), the picture of
// its next pass is `expected`: the game's state is waited for, then one pass that draws
// with it (and a frame or two, should the browser show the picture a frame late).
async function untilPicture(page, device, expected, what) {
  await until(page, (device) => Module._tegularis_prompt_device() === device, device);
  await after_(page, 1);
  let differing = -1;
  for (let tries = 0; tries < 3; ++tries) {
    differing = differingPixels(await phonePicture(page), expected);
    if (differing === 0) return;
    await after_(page, 1);
  }
  assert.fail(`${what}: ${differing} pixels differ from the Linux picture`);
}

test('the texts name the touch buttons once one is used, the pad\'s once it is, the keys once one is, and the touch buttons for a tap on Goals', async () => {
  const page = await openOn(PHONE_LANDSCAPE, Infinity, fakePad, url + '?lang=en');
  await waitForPasses(page, 2);
  // Down, then Start: the controls screen, as the touch buttons name them.
  await tap(page, 'Down', () => Module._tegularis_title_cursor() === 1);
  await tap(page, 'Start', () => Module._tegularis_scene() === 2);
  const controls = 'down\nenter\n.\n';
  await untilPicture(page, 2, await linuxShot(controls, 3, 'en', 'touch'), 'after the touch buttons');
  // A real key the game reads (← does nothing here): the keys' names.
  await page.keyboard.press('ArrowLeft');
  await untilPicture(page, 0, await linuxShot(controls, 3, 'en', 'keys'), 'after a key');
  // A pad's A, held and let go (it does nothing here either): the pad's names. A browser
  // shows the page a pad once one of its buttons is pressed, so the pad's first state
  // already holds A.
  await page.evaluate(() => { window.testPad.buttons[0].pressed = true; window.plugPad(); });
  await untilPicture(page, 1, await linuxShot(controls, 3, 'en', 'pad'), 'after the pad');
  await page.evaluate(() => { navigator.getGamepads()[0].buttons[0].pressed = false; });
  assert.equal(await inGame(page, () => Module._tegularis_scene()), 2);
  // A finger on the page's Goals button: the goals screen opens, naming the touch buttons.
  const goals = await page.$eval('#goals', (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.touchscreen.tap(goals.x, goals.y);
  await until(page, () => Module._tegularis_goals_open() === 1);
  assert.equal(await inGame(page, () => Module._tegularis_prompt_device()), 2, 'the goals screen does not name the touch buttons');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a link opened on a phone names the touch buttons before the first touch; a desktop names the keys', async () => {
  const file = join(root, 'routes', 'goal-00.txt');
  const route = await readFile(file, 'utf8');
  const linked = await run('node', [nodeReplay, '--link', file]);
  assert.equal(linked.status, 0, linked.stderr);
  const address = `${url}?lang=en#run=${linked.stdout.toString().trim()}`;
  // Pass 30 of the run: the square in room 0, under the sign that names the controls.
  const phone = await openOn(PHONE_LANDSCAPE, 31, '', address);
  await waitForPasses(phone, 31);
  assert.equal(await inGame(phone, () => Module._tegularis_prompt_device()), 2);
  assert.equal(differingPixels(await phonePicture(phone), await linuxShot(route, 30, 'en', 'touch')), 0);
  await phone.close();
  const desktop = await openOn(DESKTOP, 2, '', address);
  await waitForPasses(desktop, 2);
  assert.equal(await inGame(desktop, () => Module._tegularis_prompt_device()), 0);
  await desktop.close();
});

// Whether the square stands still (its x: standing, it bobs a pixel up and down).
const still = async (page) => {
  await after_(page, 3);
  const before = await player(page);
  await after_(page, 15);
  return (await player(page)).x === before.x;
};
const movesRight = (page, from) => until(page, (x) => Module._tegularis_player_x() > x + 10, from);
// One gesture a row, each from room 0 just after Start was tapped: what the square must do.
const GESTURES = [
  ['holding → and tapping A runs right and jumps', async (page) => {
    const start = await player(page);
    const run = await touch(page, 'Right');
    await movesRight(page, start.x);
    const jump = await touch(page, 'A');  // a second finger, the first still down
    await until(page, (y) => Module._tegularis_player_y() < y - 20, start.y);
    await jump.end();
    await run.end();
  }],
  ['a slide from ← to → turns the square', async (page) => {
    const run = await touch(page, 'Right');
    await until(page, () => Module._tegularis_player_x() > 120);
    await run.end();
    const finger = await touch(page, 'Left');
    const from = (await player(page)).x;
    await until(page, (x) => Module._tegularis_player_x() < x - 10, from);
    const turned = (await player(page)).x;
    const right = await centre(page, 'Right');
    await finger.move(right.x, right.y);
    await movesRight(page, turned);
    await finger.end();
    assert.ok(await still(page), 'the square still runs once the finger is up');
  }],
  ['a cancelled touch lets go of every button', async (page) => {
    // The cancel goes through the session the fingers went down on (puppeteer's own).
    const client = page._client();
    const start = await player(page);
    await touch(page, 'Right');
    await touch(page, 'B');
    await movesRight(page, start.x);
    await client.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
    assert.ok(await still(page), 'the square still runs after the cancel');
    assert.equal(await page.$$eval('.pad button.down', (b) => b.length), 0);
  }],
  ['a touch that starts beside every button does nothing, even sliding onto one', async (page) => {
    const right = await centre(page, 'Right');
    const finger = await page.touchscreen.touchStart(right.x, 380);  // below the D-pad
    await finger.move(right.x, right.y);
    assert.ok(await still(page), 'the square ran');
    await finger.end();
  }],
  ['a pad plugged in while a finger holds → lets go and hides the controls', async (page) => {
    const start = await player(page);
    const finger = await touch(page, 'Right');
    await movesRight(page, start.x);
    await page.evaluate(() => window.plugPad());
    assert.ok(await still(page), 'the square still runs with the pad plugged in');
    assert.equal(await page.$eval('#pad-left', (p) => p.hidden), true);
    await finger.end();
  }],
];

test('touch gestures play as the keys do', async (t) => {
  for (const [name, gesture] of GESTURES) {
    await t.test(name, async () => {
      const page = await openOn(PHONE_LANDSCAPE, Infinity, fakePad);
      await waitForPasses(page, 2);
      await tap(page, 'Start', () => Module._tegularis_scene() === 1);
      // Play starts with the square falling into room 0: it lands first.
      await until(page, () => Module._tegularis_player_y() > 430);
      await after_(page, 3);
      assert.equal(await inGame(page, () => Module._tegularis_room()), 0);
      await gesture(page);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

test('on a slow connection the progress bar shows at once and grows until the first frame', async () => {
  const watch = `(() => {
    window.bar = [];
    new MutationObserver(() => {
      const p = document.getElementById('progress');
      if (p) window.bar.push([Number(p.getAttribute('aria-valuenow')), !document.getElementById('loading').hidden]);
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-valuenow', 'hidden'] });
  })();`;
  // 1.6 Mbit/s for everything the page fetches, its worker's fetches too: about three
  // seconds of loading, so the bar has many counts to show whatever the machine's load.
  const slow = await throttle(url, 1.6e6, 150);
  const context = await browser.createBrowserContext();  // nothing cached
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(watch);
    await page.goto(slow.url, { waitUntil: 'domcontentloaded' });
    const first = await page.evaluate(() => ({
      shown: !document.getElementById('loading').hidden,
      title: document.querySelector('#loading h1').textContent,
      name: document.getElementById('progress').getAttribute('aria-label'),
    }));
    assert.deepEqual(first, { shown: true, title: 'TEGULARIS', name: 'Loading' });
    await page.waitForFunction(() => document.getElementById('loading').hidden, { timeout: 30000, polling: 20 });
    await waitForPasses(page, 2);
    const bar = await page.evaluate(() => window.bar);
    const whileShown = bar.filter(([, shown]) => shown).map(([value]) => value);
    assert.ok(new Set(whileShown.filter((v) => v > 0 && v < 100)).size >= 3, `the bar went ${whileShown.join(' ')}`);
    assert.deepEqual(whileShown, [...whileShown].sort((a, b) => a - b), 'the bar went back');
    assert.equal(whileShown[whileShown.length - 1], 100);
  } finally {
    await context.close();
    slow.proxy.close();
  }
});

test('once played, the page starts again offline from its cache', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'load' });
  await waitForPasses(page, 2);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.setOfflineMode(true);
  await page.goto(url + '?lang=ja', { waitUntil: 'load' });
  await waitForPasses(page, 2);
  const now = await page.evaluate(() => ({
    message: document.getElementById('message').hidden, lang: document.documentElement.lang,
    controlled: !!navigator.serviceWorker.controller,
  }));
  assert.deepEqual(now, { message: true, lang: 'ja', controlled: true });
  await context.close();
});

test('the server sends brotli or gzip as the browser takes them, and never a copy of an older file', async () => {
  const dir = await mkdtemp(join(tmpdir(), 'tegularis-web-'));
  const page = join(dir, 'page'), copies = join(dir, 'copies');
  await mkdir(page);
  const script = Buffer.from('// the page\n'.repeat(200));
  const code = Buffer.from(Array.from({ length: 5000 }, (_, i) => (i * 7) % 13));
  await writeFile(join(page, 'page.js'), script);
  await writeFile(join(page, 'game.wasm'), code);
  await writeFile(join(page, 'icon.png'), Buffer.from('not compressed'));
  await precompress(page, copies);
  // The game's code changes after its copies were made (a build without --precompress).
  const newer = Buffer.concat([code, Buffer.from('the next release')]);
  await writeFile(join(page, 'game.wasm'), newer);
  const local = await serve(page, 0, copies);
  const get = (file, headers) => new Promise((done, failed) => {
    httpGet({ host: '127.0.0.1', port: local.address().port, path: `/${file}`, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => done({ response, body: Buffer.concat(chunks) }));
    }).on('error', failed);
  });
  const unpack = { br: brotliDecompressSync, gzip: gunzipSync, none: (b) => b };
  try {
    for (const [file, accepted, encoding, bytes] of [
      ['page.js', 'gzip, deflate, br', 'br', script],
      ['page.js', 'gzip', 'gzip', script],
      ['page.js', 'gzip, br;q=0', 'gzip', script],
      ['page.js', '', 'none', script],
      ['icon.png', 'gzip, br', 'none', Buffer.from('not compressed')],
      // The stale copy is not sent: gzip made from the file as it is now.
      ['game.wasm', 'gzip, deflate, br', 'gzip', newer],
    ]) {
      const { response, body } = await get(file, accepted ? { 'Accept-Encoding': accepted } : {});
      const what = `${file} with Accept-Encoding: ${accepted}`;
      assert.equal(response.statusCode, 200, what);
      assert.equal(response.headers['content-encoding'] || 'none', encoding, what);
      assert.ok(unpack[encoding](body).equals(bytes), what);
      assert.equal(response.headers.vary, 'Accept-Encoding', what);
      // The same file in the same encoding again costs a 304.
      const again = await get(file, { 'Accept-Encoding': accepted, 'If-None-Match': response.headers.etag });
      assert.equal(again.response.statusCode, 304, what);
    }
  } finally {
    local.close();
    await rm(dir, { recursive: true, force: true });
  }
});

test('a cache is never filled from files of two releases', async () => {
  // A server half-way through an update: the page's script is not the one the service
  // worker's release names.
  const dir = await mkdtemp(join(tmpdir(), 'tegularis-web-'));
  await cp(join(dist, 'web'), dir, { recursive: true });
  await writeFile(join(dir, 'page.js'), (await readFile(join(dir, 'page.js'), 'utf8')) + '\n// the next release\n');
  const other = await serve(dir, 0);
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    // The registration the page makes, whenever it makes it.
    await page.evaluateOnNewDocument(() => {
      const container = navigator.serviceWorker;
      const register = container.register.bind(container);
      window.registered = new Promise((done) => {
        container.register = (...args) => {
          const made = register(...args);
          made.then(done, () => done(null));
          return made;
        };
      });
    });
    await page.goto(`http://127.0.0.1:${other.address().port}/`, { waitUntil: 'load' });
    await waitForPasses(page, 2);
    const outcome = await page.evaluate(async () => {
      const registration = await window.registered;
      const worker = registration && (registration.installing || registration.waiting || registration.active);
      if (worker && worker.state !== 'redundant' && worker.state !== 'activated') {
        await new Promise((done) => worker.addEventListener('statechange', () => {
          if (worker.state === 'redundant' || worker.state === 'activated') done();
        }));
      }
      return { state: worker ? worker.state : 'none', caches: await caches.keys() };
    });
    assert.deepEqual(outcome, { state: 'redundant', caches: [] });
  } finally {
    await context.close();
    other.close();
    await rm(dir, { recursive: true, force: true });
  }
});

test('inside another origin\'s frame, a click gives the game the keys and the outer page never scrolls', async () => {
  const dir = await mkdtemp(join(tmpdir(), 'tegularis-web-'));
  await writeFile(join(dir, 'index.html'), `<!doctype html><html lang="en"><title>portal</title>
    <body style="margin:0; height:4000px">
    <iframe id="game" src="${url}" width="640" height="480" allow="fullscreen" style="border:0"></iframe></body></html>`);
  // A frame that does not allow full screen, on a page of its own: with two frames of the
  // game on one page, the browser driver at times waited out its 30 s for the second.
  await writeFile(join(dir, 'plain.html'), `<!doctype html><html lang="en"><title>portal</title>
    <body style="margin:0"><iframe id="plain" src="${url}" width="320" height="240" style="border:0"></iframe></body></html>`);
  const portal = await serve(dir, 0);
  const page = await browser.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  try {
    await page.setViewport({ width: 1000, height: 700 });
    await page.goto(`http://localhost:${portal.address().port}/`, { waitUntil: 'load' });
    const frame = await (await page.$('#game')).contentFrame();
    const game = await gameOf(page, frame);
    const until = (check, arg) => untilInGame(page, check, arg, 30000, frame);
    await until(() => self.Module !== undefined && Module.calledRun && Module._tegularis_passes() >= 2);
    await page.mouse.click(320, 240);
    // The browser hands the focus to the frame a moment after the click, as a player's
    // first key would come.
    await frame.waitForFunction(() => document.hasFocus(), { timeout: 30000, polling: 50 });
    const press = async (key) => {
      await page.keyboard.down(key);
      await until((n) => Module._tegularis_passes() >= n, (await game.evaluate(() => Module._tegularis_passes())) + 3);
      await page.keyboard.up(key);
      await until((n) => Module._tegularis_passes() >= n, (await game.evaluate(() => Module._tegularis_passes())) + 3);
    };
    await press('ArrowDown');
    assert.equal(await game.evaluate(() => Module._tegularis_title_cursor()), 1, 'the key did not reach the game');
    for (const key of ['Space', 'ArrowDown', 'ArrowUp', 'ArrowDown', 'Space']) await press(key);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    // Full screen is offered only where the frame allows it.
    assert.equal(await frame.$eval('#fullscreen', (b) => b.hidden), false);
    await page.goto(`http://localhost:${portal.address().port}/plain.html`, { waitUntil: 'load' });
    const plain = await (await page.$('#plain')).contentFrame();
    assert.equal(await plain.$eval('#fullscreen', (b) => b.hidden), true);
    // Nothing from elsewhere (the game's script is started from a blob of the page's own).
    for (const request of requests) assert.match(request, /^(blob:)?http:\/\/(127\.0\.0\.1|localhost):\d+\//);
  } finally {
    await page.close();
    portal.close();
    await rm(dir, { recursive: true, force: true });
  }
});

test('the page speaks Japanese or English: the address, then the player\'s choice, then the browser', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const shows = () => page.evaluate(() => ({
    lang: document.documentElement.lang,
    button: document.getElementById('language').textContent,
    title: document.getElementById('fullscreen').title,
    loading: document.getElementById('progress').getAttribute('aria-label'),
  }));
  const ja = { lang: 'ja', button: 'English', title: '全画面表示(F11、Alt+Enter)', loading: '読み込み中' };
  const en = { lang: 'en', button: '日本語', title: 'Full screen (F11, Alt+Enter)', loading: 'Loading' };
  const languages = (list) => page.evaluateOnNewDocument(
    `Object.defineProperty(navigator, 'languages', { get: () => ${JSON.stringify(list)} });`);
  await languages(['fr-FR', 'ja-JP', 'en-US']);
  await page.goto(url, { waitUntil: 'load' });
  assert.deepEqual(await shows(), ja, 'the first of the browser\'s languages the page has');
  await page.goto(url + '?lang=en', { waitUntil: 'load' });
  assert.deepEqual(await shows(), en, 'the address wins');
  await page.goto(url, { waitUntil: 'load' });
  await page.click('#language');  // Japanese to English, remembered
  await page.click('#language');
  await page.click('#language');
  assert.deepEqual(await shows(), en);
  await page.goto(url, { waitUntil: 'load' });
  assert.deepEqual(await shows(), en, 'the choice is remembered');
  await page.goto(url + '?lang=ja', { waitUntil: 'load' });
  assert.deepEqual(await shows(), ja, 'the address wins over the choice');
  await page.click('#language');
  assert.equal(new URL(page.url()).searchParams.get('lang'), 'en', 'the address follows the switch');
  const other = await context.newPage();
  await other.evaluateOnNewDocument(`Object.defineProperty(navigator, 'languages', { get: () => ['de-DE', 'fr'] });`);
  await other.evaluateOnNewDocument('localStorage.clear()');
  await other.goto(url, { waitUntil: 'load' });
  assert.equal(await other.evaluate(() => document.documentElement.lang), 'en', 'neither: English');
  await context.close();
});

test('the language button switches the game\'s drawn texts at once', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(`(${holdAtStart})(2)`);
  await page.goto(url + '?lang=en', { waitUntil: 'load' });
  await waitForPasses(page, 2);
  assert.equal(differingPixels(await canvasPicture(page), await linuxShot('2 .\n', 1, 'en')), 0, 'not the English title');
  await page.click('#language');
  await allow(page, 4);
  await waitForPasses(page, 4);
  const japanese = await linuxShot('4 .\n', 3, 'ja');
  assert.equal(differingPixels(await canvasPicture(page), japanese), 0, 'not the Japanese title');
  assert.ok(differingPixels(japanese, await linuxShot('4 .\n', 3, 'en')) > 0);
  await context.close();
});

// Lighthouse 12 as a phone and as a desktop: accessibility, best practices and SEO in full
// (performance depends on the machine's load: scripts/web --bench prints it).
test('Lighthouse: accessibility, best practices and SEO score 1 on a phone and a desktop', async () => {
  const { default: lighthouse } = await import('lighthouse');
  const { default: desktop } = await import('lighthouse/core/config/desktop-config.js');
  const categories = ['accessibility', 'best-practices', 'seo'];
  for (const [name, config] of [['phone', undefined], ['desktop', desktop]]) {
    const page = await browser.newPage();
    const result = await lighthouse(url, { onlyCategories: categories, logLevel: 'error', output: 'json',
      throttlingMethod: 'provided' }, config, page);
    const lhr = result.lhr;
    const failing = Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 1 &&
      categories.some((c) => lhr.categories[c].auditRefs.some((r) => r.id === a.id && r.weight > 0)))
      .map((a) => `${a.id}: ${a.title}`);
    for (const c of categories) assert.equal(lhr.categories[c].score, 1, `${name} ${c}: ${failing.join('; ')}`);
    await page.close();
  }
});
