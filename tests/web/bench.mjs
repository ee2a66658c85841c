// Figures of the web build (never a test): the page's download without the font,
// gzipped; page load to first frame in headless Chromium from a local server; opening the
// goals screen with twenty goals kept, and the start that checks them; the load on a
// 10 Mbit/s, 40 ms connection and on a phone's slow 4G, 1.6 Mbit/s and 150 ms (when the
// progress bar shows, the first frame, the bytes over the wire) and the repeat visit from
// the service worker's cache; Lighthouse's performance as a phone and a desktop;
// passes per second of the node replay tool against the Linux one; passes per second in
// the page over ten seconds of play (on a phone with the touch controls shown, at 3, 2 and
// 1 real pixels a CSS pixel) and its slowest pass; what --serve sends of the large files.
import { readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import {
  closeBrowser, dist, feed, holdAtStart, inGame, launchBrowser, nativeReplay, nodeReplay, openPage, root, run,
  scriptPasses, startServer, tempDir, throttle, waitForPasses,
} from './lib.mjs';

const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

// --- download size ----------------------------------------------------------------------
let plain = 0, zipped = 0;
const sizes = [];
for (const file of (await readdir(join(dist, 'web'))).sort()) {
  if (file.endsWith('.ttf') || file.endsWith('.txt')) continue;
  const bytes = await readFile(join(dist, 'web', file));
  const gz = gzipSync(bytes, { level: 9 }).length;
  plain += bytes.length;
  zipped += gz;
  sizes.push(`${file} ${kb(bytes.length)} (${kb(gz)})`);
}
const FONT = 'tegularis-gothic.ttf';
const font = (await readFile(join(dist, 'web', FONT))).length;
console.log(`page download without the font: ${kb(plain)}, gzipped ${kb(zipped)} [${sizes.join(', ')}]; the font ${kb(font)}`);
// What --serve sends of the two large files, from the copies made at build time.
{
  const sent = [];
  for (const file of ['tegularis.wasm', FONT]) {
    const [br, gz] = await Promise.all(['br', 'gz'].map((suffix) =>
      readFile(join(dist, 'web-compressed', `${file}.${suffix}`)).then((b) => b.length, () => NaN)));
    sent.push(`${file} ${kb(br)} brotli, ${kb(gz)} gzip`);
  }
  console.log(`sent compressed by --serve: ${sent.join('; ')}`);
}

// --- node replay tool against Linux ----------------------------------------------------
// A route played lap after lap (Enter on the result screen starts the next game), about
// 1.2 million passes, with --quiet as the replay bench runs it.
{
  const route = await readFile(join(root, 'routes', 'goal-08.txt'), 'utf8');
  const lap = `${route}\nenter\n.\n`;
  const perLap = scriptPasses(lap).length;
  const laps = Math.ceil(1200000 / perLap);
  const dir = await tempDir();
  const script = join(dir, 'laps.txt');
  await writeFile(script, lap.repeat(laps));
  // CPU seconds (user + system) of the run, from bash's `times`: the machine may be busy.
  const cpu = async (program, args) => {
    const quoted = [program, ...args].map((a) => `'${a.replace(/'/g, "'\\''")}'`).join(' ');
    const result = await run('bash', ['-c', `${quoted} >/dev/null || exit 1; times`]);
    if (result.status !== 0) throw new Error(result.stderr);
    const [user, system] = result.stdout.toString().trim().split('\n').pop().split(' ')
      .map((t) => { const [, m, sec] = t.match(/(\d+)m([\d.]+)s/); return Number(m) * 60 + Number(sec); });
    return user + system;
  };
  // The best of three runs each, alternating, so that a busy moment weighs on neither.
  let native = Infinity, web = Infinity;
  for (let i = 0; i < 3; ++i) {
    native = Math.min(native, await cpu(nativeReplay, ['--quiet', script]));
    web = Math.min(web, await cpu('node', [nodeReplay, '--quiet', script]));
  }
  const passes = laps * perLap;
  console.log(`replay --quiet, ${passes} passes, by CPU time (best of 3): node ${(passes / web / 1000).toFixed(0)} k passes/s, ` +
    `Linux release build ${(passes / native / 1000).toFixed(0)} k passes/s (${(100 * native / web).toFixed(0)} %)`);
  await rm(dir, { recursive: true, force: true });
}


// --- the page -----------------------------------------------------------------------------
const { server, url } = await startServer();
const browser = await launchBrowser();
try {
  // The first frame: when the page's loading bar gives way to the game's picture (not to
  // a line saying why it cannot start).
  const firstFrame = `(() => {
    new MutationObserver(() => {
      const loading = document.getElementById('loading'), message = document.getElementById('message');
      if (loading && loading.hidden && message && message.hidden && window.firstFrame === undefined) {
        window.firstFrame = performance.now();
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['hidden'] });
  })()`;
  const loads = [];
  for (let i = 0; i < 5; ++i) {
    const page = await openPage(browser, url, firstFrame);
    await page.waitForFunction(() => window.firstFrame !== undefined, { timeout: 60000 });
    loads.push(await page.evaluate(() => window.firstFrame));
    await page.close();
  }
  loads.sort((a, b) => a - b);
  console.log(`page load to first frame: median ${loads[2].toFixed(0)} ms (of ${loads.map((t) => t.toFixed(0)).join(', ')})`);

  // Twenty goals kept (each route, as the game keeps a run), in the page's store: the start
  // reads them and checks each by replaying it unseen (the first frame, against an empty
  // store); opening the goals screen reads the folder again (nothing new to check) and the
  // next pass draws it.
  {
    const records = {};
    for (let goal = 0; goal < 20; ++goal) {
      const id = String(goal).padStart(2, '0');
      const route = await readFile(join(root, 'routes', `goal-${id}.txt`), 'utf8');
      records[`goal-${id}-20261217-120000-000000${id}.txt`] =
        `# TEGULARIS kept run 1\n# Goal: ${goal}\n# Played: 2026-12-17\n# First found: 2026-12-17\n#\n${route}`;
    }
    const context = await browser.createBrowserContext();
    const page = await openPage(context, url, firstFrame);
    await page.waitForFunction(() => window.firstFrame !== undefined, { timeout: 60000 });
    const empties = [];
    for (let i = 0; i < 5; ++i) {
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.firstFrame !== undefined, { timeout: 60000 });
      empties.push(await page.evaluate(() => window.firstFrame));
    }
    await page.evaluate((files) => new Promise((resolve, reject) => {
      const opening = indexedDB.open('tegularis', 1);
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => {
        const change = opening.result.transaction('records', 'readwrite');
        for (const name of Object.keys(files)) change.objectStore('records').put(new TextEncoder().encode(files[name]), name);
        change.oncomplete = () => { opening.result.close(); resolve(); };
        change.onerror = () => reject(change.error);
      };
    }), records);
    const starts = [], calls = [], drawn = [];
    for (let i = 0; i < 5; ++i) {
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.firstFrame !== undefined, { timeout: 60000 });
      starts.push(await page.evaluate(() => window.firstFrame));
      const found = await inGame(page, () => Module._tegularis_goals_found());
      if (found !== 20) throw new Error(`the page found ${found} of the 20 goals kept`);
      const [call, frame] = await inGame(page, () => new Promise((resolve) => {
        const start = performance.now();
        Module._tegularis_open_goals();
        const call = performance.now() - start;
        const passes = Module._tegularis_passes();
        const wait = () => (Module._tegularis_passes() > passes ? resolve([call, performance.now() - start]) : setTimeout(wait, 1));
        wait();
      }));
      calls.push(call);
      drawn.push(frame);
    }
    await context.close();
    const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
    const empty = median(empties);
    console.log(`goals screen with 20 goals kept, in the page: opened in ${median(calls).toFixed(1)} ms, drawn by the ` +
      `next pass ${median(drawn).toFixed(1)} ms after (medians of 5); the start, which reads and checks them, ` +
      `shows its first frame at ${median(starts).toFixed(0)} ms (${empty.toFixed(0)} ms with none kept; reloads, medians of 5)`);
  }

  // A slow connection: the first visit with nothing cached, then the repeat visit.
  const visit = async (context, address) => {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(firstFrame);
    await page.goto(address, { waitUntil: 'load', timeout: 120000 });
    await page.waitForFunction(() => window.firstFrame !== undefined, { timeout: 120000 });
    const figures = await page.evaluate(() => ({
      bar: performance.getEntriesByName('first-contentful-paint')[0].startTime,
      frame: window.firstFrame,
    }));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.close();
    return figures;
  };
  for (const [name, bits, roundTrip] of [['10 Mbit/s, 40 ms', 10e6, 40], ['1.6 Mbit/s, 150 ms', 1.6e6, 150],
    ['local server, no throttling', 0, 0]]) {
    const slow = bits > 0 ? await throttle(url, bits, roundTrip) : { link: null, url };
    const context = await browser.createBrowserContext();
    const first = await visit(context, slow.url);
    const firstBytes = slow.link ? slow.link.down : 0;
    const again = await visit(context, slow.url);
    await context.close();
    if (slow.proxy) slow.proxy.close();
    console.log(`${name}: first visit: progress bar at ` +
      `${first.bar.toFixed(0)} ms, first frame at ${first.frame.toFixed(0)} ms` +
      `${slow.link ? `, ${kb(firstBytes)} over the wire (the service worker's copies included)` : ''}; ` +
      `repeat visit from the cache: first frame at ` +
      `${again.frame.toFixed(0)} ms (${(100 * again.frame / first.frame).toFixed(0)} % of the first)`);
  }

  // Lighthouse's performance (its own simulated throttling) as a phone and a desktop.
  {
    const { default: lighthouse } = await import('lighthouse');
    const { default: desktop } = await import('lighthouse/core/config/desktop-config.js');
    for (const [name, config] of [['phone', undefined], ['phone', undefined], ['phone', undefined],
      ['phone', undefined], ['phone', undefined], ['desktop', desktop]]) {
      const page = await browser.newPage();
      const { lhr } = await lighthouse(url, { onlyCategories: ['performance'], logLevel: 'error', output: 'json' }, config, page);
      const ms = (id) => `${(lhr.audits[id].numericValue / 1000).toFixed(1)} s`;
      console.log(`Lighthouse performance, ${name}: ${lhr.categories.performance.score} (first contentful paint ` +
        `${ms('first-contentful-paint')}, largest ${ms('largest-contentful-paint')}, speed index ${ms('speed-index')}, ` +
        `total blocking ${lhr.audits['total-blocking-time'].numericValue.toFixed(0)} ms)`);
      await page.close();
    }
  }

  // Ten seconds of play from a long route, fed pass by pass, on a phone in landscape with
  // the touch controls shown, at the phone's 3 real pixels a CSS pixel, then at 2 and 1 (the
  // canvas, in real pixels, is what software GL fills each frame).
  const route = await readFile(join(root, 'routes', 'goal-19.txt'), 'utf8');
  const passes = scriptPasses(route);
  for (const ratio of [3, 2, 1]) {
    const page = await browser.newPage();
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: ratio, isMobile: true, hasTouch: true, isLandscape: true });
    await page.evaluateOnNewDocument(`(${holdAtStart})(0)`);
    await page.goto(url, { waitUntil: 'load' });
    if (await page.$eval('#pad-left', (p) => p.hidden)) throw new Error('no touch controls on the phone');
    await inGame(page, () => {
      self.passTimes = [];
      Module.afterPass = (n, ms) => { self.passTimes.push([performance.now(), ms, Module._tegularis_scene()]); };
    });
    await feed(page, passes, passes.length);
    await waitForPasses(page, 60 + 600, 120000);
    const times = (await inGame(page, () => self.passTimes)).slice(60, 660);
    const canvas = await page.$eval('#canvas', (c) => `${c.width} x ${c.height}`);
    const inPlay = times.filter((t) => t[2] === 1);
    const seconds = (times[times.length - 1][0] - times[0][0]) / 1000;
    const slowest = Math.max(...inPlay.map((t) => t[1]));
    const mean = inPlay.reduce((s, t) => s + t[1], 0) / inPlay.length;
    console.log(`page in play on a phone (${ratio} real pixel${ratio > 1 ? 's' : ''} a CSS pixel, canvas ${canvas}), touch controls shown: ` +
      `${(times.length / seconds).toFixed(1)} passes per second over ${seconds.toFixed(1)} s ` +
      `(${inPlay.length} of ${times.length} in play); a pass takes ${mean.toFixed(2)} ms on average, the slowest ${slowest.toFixed(2)} ms`);
    await page.close();
  }
} finally {
  await closeBrowser(browser);
  server.close();
}
