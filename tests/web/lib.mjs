// Shared by the web checks and figures: paths, the tools, the local server, Debian's
// headless Chromium, PNG pictures as pixels, and scripts fed to the page pass by pass.
import { execFile, execFileSync, spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer as createHttpServer, request as httpRequest } from 'node:http';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const dist = join(root, 'dist');
export const nodeReplay = join(dist, 'web-tools', 'tegularis-replay.js');
export const nativeReplay = process.env.TEGULARIS_NATIVE_REPLAY ||
  join(root, 'build', 'test', 'tools', 'replay', 'tegularis-replay');
// The version the downloads are named by, read as the build scripts read it.
export const version = execFileSync('bash', ['-c', '. scripts/lib/releases.sh && project_version <CMakeLists.txt'],
  { cwd: root, encoding: 'utf8' }).trim();

// Runs a program to its end: { status, stdout (Buffer), stderr }.
export function run(program, args, input) {
  return new Promise((done) => {
    const child = execFile(program, args, { encoding: 'buffer', maxBuffer: 1 << 30 },
      (error, stdout, stderr) => done({
        status: error ? (typeof error.code === 'number' ? error.code : -1) : 0,
        stdout, stderr: stderr.toString(),
      }));
    if (input !== undefined) child.stdin.end(input);
  });
}

export async function tempDir() {
  return mkdtemp(join(tmpdir(), 'tegularis-web-'));
}

// --- pictures ---------------------------------------------------------------------------

// An 8-bit RGB or RGBA PNG (not interlaced) as { width, height, rgb } with 3 bytes a pixel.
export function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0) {
        throw new Error(`unsupported PNG (depth ${depth}, colour type ${colour}, interlace ${interlace})`);
      }
      channels = colour === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let value = line[i];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`PNG filter ${filter}`);
      out[i] = value & 0xff;
    }
  }
  if (channels === 3) return { width, height, rgb: pixels };
  const rgb = Buffer.alloc(width * height * 3);
  for (let p = 0; p < width * height; ++p) pixels.copy(rgb, p * 3, p * 4, p * 4 + 3);
  return { width, height, rgb };
}

// How many pixels differ between two pictures of the same size.
export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  }
  let count = 0;
  for (let p = 0; p < a.width * a.height; ++p) {
    const i = p * 3;
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) ++count;
  }
  return count;
}

// The Linux picture of pass PASS of a script (text), from tegularis-replay --shot, with the
// texts in LANGUAGE (ja, the game's own, or en) naming the controls of CONTROLS (keys, pad,
// touch).
export async function linuxShot(scriptText, pass, language = 'ja', controls = 'keys') {
  const dir = await tempDir();
  try {
    const png = join(dir, 'shot.png');
    const result = await run(nativeReplay,
      ['--quiet', '--lang', language, '--controls', controls, '--shot', `${pass}:${png}`, '-'], scriptText);
    if (result.status !== 0) throw new Error(`tegularis-replay --shot: ${result.stderr}`);
    return decodePng(await readFile(png));
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

// --- scripts ----------------------------------------------------------------------------

// A replay script as one entry per pass: the KeyboardEvent.code values held.
const CODES = {
  left: 'ArrowLeft', right: 'ArrowRight', up: 'ArrowUp', down: 'ArrowDown',
  z: 'KeyZ', x: 'KeyX', g: 'KeyG', enter: 'Enter', esc: 'Escape',
};
export function scriptPasses(text) {
  const passes = [];
  for (const raw of text.split('\n')) {
    const tokens = raw.replace(/#.*/, '').trim().split(/[ \t]+/).filter((t) => t !== '');
    if (tokens.length === 0) continue;
    let count = 1;
    if (/^\d+$/.test(tokens[0])) count = Number(tokens.shift());
    const codes = tokens.filter((t) => t !== '.').map((t) => {
      if (!CODES[t]) throw new Error(`unknown key ${t}`);
      return CODES[t];
    });
    for (let i = 0; i < count; ++i) passes.push(codes);
  }
  return passes;
}

// --- the browser --------------------------------------------------------------------------

// `answers`: file -> (request, response) => ..., a server that answers for that file
// itself (the game's own worker fetches the large files, where a page's request
// interception does not reach).
export async function startServer(answers = {}) {
  const server = await serve(join(dist, 'web'), 0, join(dist, 'web-compressed'));
  const [files] = server.listeners('request');
  server.removeAllListeners('request');
  server.on('request', (request, response) => {
    const file = new URL(request.url, 'http://server').pathname.slice(1);
    (Object.hasOwn(answers, file) ? answers[file] : files)(request, response);
  });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// A site on one address whose files change under it, as when a new release is put in
// place of the one before: `site.serveFrom(folder, compressed)` switches at once, for the
// connections the browser keeps open as well.
export async function startSite(folder, compressed = null) {
  const server = await serve(folder, 0, compressed);
  let [files] = server.listeners('request');
  server.removeAllListeners('request');
  server.on('request', (request, response) => files(request, response));
  const serveFrom = async (dir, packed = null) => {
    const other = await serve(dir, 0, packed);  // its answers, on the site's address
    [files] = other.listeners('request');
    other.close();
  };
  return { server, url: `http://127.0.0.1:${server.address().port}/`, serveFrom };
}

// A link of the given speed and round trip in front of the server, for everything the
// browser asks (the page, its worker, its service worker alike): each direction's bytes
// pass one at a time at the link's rate, then take half the round trip to arrive. It
// counts the bytes that come down it.
export async function throttle(target, bitsPerSecond, roundTripMs) {
  const bytesPerMs = bitsPerSecond / 8 / 1000;
  const link = { down: 0 };
  const free = { up: 0, down: 0 };
  const pass = (direction, from, to) => {
    from.on('data', (chunk) => {
      const start = Math.max(free[direction], performance.now());
      free[direction] = start + chunk.length / bytesPerMs;
      if (direction === 'down') link.down += chunk.length;
      setTimeout(() => { if (!to.destroyed) to.write(chunk); }, free[direction] + roundTripMs / 2 - performance.now());
    });
    from.on('end', () => setTimeout(() => to.end(), Math.max(0, free[direction] + roundTripMs / 2 - performance.now())));
    from.on('error', () => to.destroy());
  };
  const proxy = createServer((client) => {
    const server = connect(new URL(target).port, '127.0.0.1');
    pass('up', client, server);
    pass('down', server, client);
  });
  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
  return { proxy, link, url: `http://127.0.0.1:${proxy.address().port}/` };
}

// In front of the server at TARGET, passing every request on, except that the answer for
// FILE waits for `release()`: a page whose game starts late (its worker's requests come
// through too, where a page's request interception does not reach).
export async function holdingFront(target, file) {
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  const front = createHttpServer(async (request, response) => {
    if (new URL(request.url, 'http://front').pathname === `/${file}`) await released;
    const onward = httpRequest(new URL(request.url, target), { method: request.method, headers: request.headers },
      (answer) => {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
      });
    onward.on('error', () => response.destroy());
    request.pipe(onward);
  });
  await new Promise((resolve) => front.listen(0, '127.0.0.1', resolve));
  const close = () => {
    front.closeAllConnections();
    return new Promise((resolve) => front.close(resolve));
  };
  return { url: `http://127.0.0.1:${front.address().port}/`, release, close };
}

// Debian's Chromium, headless, with a profile of its own and nothing reaching out.
export async function launchBrowser() {
  const profile = await tempDir();
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
    defaultViewport: { width: 640, height: 480, deviceScaleFactor: 1 },
  });
  browser.profile = profile;
  return browser;
}

export async function closeBrowser(browser) {
  await browser.close();
  await rm(browser.profile, { recursive: true, force: true });
}

// A page that records every request it makes; `beforeLoad` runs in it before its scripts.
export async function openPage(browser, url, beforeLoad) {
  const page = await browser.newPage();
  page.requests = [];
  page.errors = [];
  page.on('request', (request) => page.requests.push(request.url()));
  page.on('pageerror', (error) => page.errors.push(String(error)));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  page.document = await page.goto(url, { waitUntil: 'load' });  // the response it was sent
  return page;
}

// Runs in the page before its own scripts: the game starts held (no pass runs until a
// check lets it go, with allow()) unless `allow` passes are granted. The page hands the
// number to the game's worker; a game on the page holds here.
export function holdAtStart(allow) {
  let module;
  window.allowPasses = allow;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (value) => {
      module = value;
      if (!module.beforePass) module.beforePass = (n) => n <= window.allowPasses;
    },
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Where the page's game runs, to look at it: the worker that loaded its files (the page
// handed it the canvas), or the page itself (from the disk, or where the browser cannot
// hand a canvas to a worker). `frame`: a frame of the page's, else its main frame.
export async function gameOf(page, frame = page.mainFrame(), timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (await frame.evaluate(() => window.Module !== undefined)) return frame;
    // The game is there once the page has told the worker to run it (a worker of a page
    // just left may still be listed, and answers no more).
    const origin = new URL(frame.url()).origin;
    for (const worker of page.workers().filter((w) => w.url() === `${origin}/loader.js`)) {
      if (await worker.evaluate(() => self.Module !== undefined).catch(() => false)) return worker;
    }
    if (Date.now() > deadline) throw new Error(`no game found on ${frame.url()}`);
    await sleep(50);
  }
}

// Evaluates `check` where the game runs until it is true (polled, as a frame's own
// animation frames can stall).
export async function untilInGame(page, check, arg, timeout = 30000, frame = undefined) {
  const deadline = Date.now() + timeout;
  const game = await gameOf(page, frame, timeout);
  for (;;) {
    if (await game.evaluate(check, arg)) return;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeout} ms: ${check}`);
    await sleep(20);
  }
}

export async function inGame(page, look, ...args) {
  return (await gameOf(page)).evaluate(look, ...args);
}

// Lets a held game run up to pass `count`.
export async function allow(page, count) {
  await inGame(page, (n) => { self.allowPasses = n; }, count);
}

// Installs the feed: pass n (from 1) holds the keys of feed[n - 1], sent as key downs and
// ups (through the page's key path where the game runs on the page, straight to it in its
// worker); after `holdAfter` passes the game is held.
export async function feed(page, passes, holdAfter) {
  await inGame(page, (passes, holdAfter) => {
    let held = new Set();
    Module.beforePass = (n) => {
      if (n > holdAfter) return false;
      const want = new Set(n <= passes.length ? passes[n - 1] : []);
      for (const code of held) if (!want.has(code)) Module.sendKey(code, false);
      for (const code of want) if (!held.has(code)) Module.sendKey(code, true);
      held = want;
      return true;
    };
  }, passes, holdAfter);
}

export async function waitForPasses(page, count, timeout = 120000) {
  await untilInGame(page, (count) => self.Module !== undefined && Module.calledRun && Module._tegularis_passes() >= count,
    count, timeout);
}

// The canvas alone, as the player sees it at 640 x 480 and scale 1 (the page's buttons over
// its corner are hidden for the picture).
export async function canvasPicture(page) {
  await page.evaluate(() => { document.getElementById('tools').style.visibility = 'hidden'; });
  const png = await page.screenshot({ type: 'png', captureBeyondViewport: false,
    clip: { x: 0, y: 0, width: 640, height: 480 } });
  await page.evaluate(() => { document.getElementById('tools').style.visibility = ''; });
  return decodePng(Buffer.from(png));
}

export function spawnDetached(program, args) {
  return spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'] });
}

// --- the board ------------------------------------------------------------------------

export const boardProgram = process.env.TEGULARIS_BOARD ||
  join(root, 'build', 'test', 'board', 'tegularis-board');

// A real tegularis-board on a free port of 127.0.0.1, in a folder of its own, serving the
// page built in dist/web: { url (ending in '/'), stop() }. `args`: more of its options.
export async function startBoard(args = []) {
  const data = await tempDir();
  return runBoard([boardProgram, '--listen', '127.0.0.1:0', '--data', data, '--page', join(dist, 'web'), ...args],
    () => rm(data, { recursive: true, force: true }));
}

// A board started by its command line (it listens where the line says, and says where):
// { url (ending in '/'), stop() }; `cleanUp` runs once it has stopped.
export async function runBoard([program, ...args], cleanUp = async () => {}) {
  const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let said = '';
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const line = said.match(/^listening on (http:\/\/\S+\/)\n/);
      if (line) resolve(line[1]);
    });
    child.on('error', reject);
    child.on('exit', (code, signal) => reject(new Error(`tegularis-board stopped (${code ?? signal}) before it listened`)));
  });
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    }
    await cleanUp();
  };
  return { url, stop };
}

// Sends a run (a script's text or a code) to the board under a name and key: { status, body }.
export async function sendRun(board, run, name, key) {
  const response = await fetch(new URL('api/runs', board), {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ run, name, key }),
  });
  return { status: response.status, body: await response.json() };
}

// --- the board's page -------------------------------------------------------------------

const RESULT_SCENE = 5;

// Goal 0's route, its start held for `wait` passes (each wait a run of its own; 12 is the
// route as it stands, the longer the slower).
export async function goal0Route(wait = 12) {
  const text = (await readFile(join(root, 'routes', 'goal-00.txt'), 'utf8')).replace(/^12 \.$/m, `${wait} .`);
  if (!new RegExp(`^${wait} \\.$`, 'm').test(text)) throw new Error('goal 0\'s route no longer waits 12 passes');
  return text;
}

// The board's page (at BOARD, in English), goal 0 played there by keys up to its result
// screen; `extra` runs in the page before its scripts.
export async function playGoal0(browser, board, wait, extra = '') {
  const page = await openPage(browser, `${board}?lang=en`, `(${holdAtStart})(0); ${extra}`);
  const passes = scriptPasses(await goal0Route(wait));
  await feed(page, passes, passes.length + 1);
  await waitForPasses(page, passes.length + 1);
  await untilInGame(page, (result) => Module._tegularis_scene() === result && Module._tegularis_goal() === 0, RESULT_SCENE);
  return page;
}

// What the page says of the board, once it says something PATTERN matches.
export async function boardSaid(page, pattern, timeout = 20000) {
  await page.waitForFunction((source) => {
    const said = document.getElementById('board-said');
    return said && !said.hidden && new RegExp(source).test(said.textContent);
  }, { timeout }, pattern.source);
  return page.$eval('#board-said', (p) => (p.hidden ? '' : p.textContent));
}

// Send to board, with the name typed into the form when it asks.
export async function sendFromPage(page, name) {
  await page.waitForSelector('#send:not([hidden])');
  await page.click('#send');
  if (name !== undefined) {
    await page.waitForSelector('#board-name:not([hidden])');
    await page.type('#board-name-field', name);
    await page.keyboard.press('Enter');
  }
}

// Until the board's panel shows COUNT rows (it says nothing more while they load).
export const rowsIn = (page, count) => page.waitForFunction((count) =>
  document.querySelectorAll('#board-table tbody tr').length === count &&
  document.getElementById('board-status').hidden, {}, count);

// A tab of CONTEXT at 640 x 480 on the board's page, every document of it held after pass
// `allow`, its panel open with the board's first ROWS rows in.
export async function openPanel(context, board, rows, allow = Infinity) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  await page.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(`(${holdAtStart})(${allow})`);
  await page.goto(`${board}?lang=ja`, { waitUntil: 'load' });
  await page.waitForSelector('#board-open:not([hidden])');
  await page.click('#board-open');
  await rowsIn(page, rows);
  return page;
}

// Watch on the panel's top entry, whose run is SCRIPT (the tab held at its last pass, as
// openPanel(..., passes + 1) holds it): the pixels of its last picture that differ from
// the Linux one, once the run has played to goal 0's result screen.
export async function watchTop(page, script) {
  const passes = scriptPasses(script).length;
  await page.evaluate(() => { window.before = true; });
  await page.click('#board-table tbody tr:first-child button');
  await page.waitForFunction(() => window.before === undefined && document.readyState === 'complete', { timeout: 30000 });
  await waitForPasses(page, passes + 1);
  const shown = await inGame(page, () => [Module._tegularis_scene(), Module._tegularis_goal()]);
  if (shown[0] !== RESULT_SCENE || shown[1] !== 0) throw new Error(`watched to scene ${shown[0]} of goal ${shown[1]}`);
  return differingPixels(await canvasPicture(page), await linuxShot(script, passes));
}
