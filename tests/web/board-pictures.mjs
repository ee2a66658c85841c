// The pictures of the board's panel in docs/ (listed in docs/pictures.md): a real
// tegularis-board on 127.0.0.1 with the page built in dist/web, a few players' runs of
// goal 0 sent to it, and the panel open in headless Chromium beside the title, in Japanese
// and in English, on a desktop and on a phone held upright, one player's own row marked.
// Run by scripts/web --pictures.
import { randomBytes } from 'node:crypto';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { closeBrowser, holdAtStart, launchBrowser, nativeReplay, root, run, sendRun, startBoard } from './lib.mjs';

const SHOTS = [
  { name: 'board-view', viewport: { width: 1280, height: 800, deviceScaleFactor: 1 } },
  { name: 'board-view-phone', viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
];
// Goal 0's route, the square standing still for a while after its fall (each wait a run
// of its own); names in both scripts, one of them as long as a name may be.
const PLAYERS = [['Aki', 0], ['そら', 10], ['Ben_7', 60], ['ミナト', 130], ['glider-42', 150],
  ['夜更かしの星空', 300], ['Chloé', 340], ['寿限無寿限無五劫の擦り切れ海砂利', 400]];
const OWN = 'Ben_7';

const route = await readFile(join(root, 'routes', 'goal-00.txt'), 'utf8');
const waited = (wait) => (wait ? route.replace('\n12 .\n', `\n12 .\n${wait} .\n`) : route);
// A wait that still reaches the goal (some put the jump out of step), from `wait` on.
async function reaching(wait) {
  for (;; ++wait) {
    const replayed = JSON.parse((await run(nativeReplay, ['--quiet', '-'], waited(wait))).stdout.toString());
    if (replayed.scene === 5 && replayed.goal_id === 0) return wait;
  }
}

const board = await startBoard();
const browser = await launchBrowser();
try {
  let own = null;
  for (const [name, wait] of PLAYERS) {
    const key = randomBytes(16).toString('hex');
    const sent = await sendRun(board.url, waited(await reaching(wait)), name, key);
    if (sent.status !== 201) throw new Error(`${name}: ${sent.status} ${JSON.stringify(sent.body)}`);
    if (name === OWN) own = `${key}:${name}`;
  }
  for (const shot of SHOTS) {
    for (const lang of ['ja', 'en']) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(shot.viewport);
      await page.evaluateOnNewDocument(`(${holdAtStart})(2)`);
      await page.goto(`${board.url}?lang=${lang}`, { waitUntil: 'load' });
      await page.waitForSelector('#board-open:not([hidden])');
      await page.click('#board-open');
      await page.type('#board-paste', own);
      await page.click('#board-use');
      await page.waitForFunction((count) => document.querySelectorAll('#board-table tbody tr.own').length === 1 &&
        document.querySelectorAll('#board-table tbody tr').length === count, {}, PLAYERS.length);
      // The picture without the focus ring and the line the paste left.
      await page.evaluate(() => {
        document.activeElement.blur();
        document.getElementById('board-name-status').hidden = true;
        document.getElementById('board').scrollTop = 0;
      });
      const file = join(root, 'docs', `${shot.name}${lang === 'ja' ? '' : '-en'}.png`);
      await writeFile(file, await page.screenshot({ type: 'png' }));
      console.log(file);
      await context.close();
    }
  }
} finally {
  await closeBrowser(browser);
  await board.stop();
}
