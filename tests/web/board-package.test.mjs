// The board as its Debian package runs it, serving the page as a host sets it up: the
// package (dist/tegularis-board_VERSION_amd64.deb) unpacked, its tegularis-board started
// by the service's own command line with the settings file's values (LISTEN on a free
// loopback port, the database in a folder of its own, PAGE naming the web zip unzipped),
// and in Chromium, from the board's address, goal 0 played by keys, sent under a new name,
// and watched from the board's panel to its result screen, as the Linux picture.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  boardSaid, closeBrowser, dist, goal0Route, launchBrowser, openPanel, playGoal0, run, runBoard, scriptPasses,
  sendFromPage, tempDir, version, watchTop,
} from './lib.mjs';

const deb = join(dist, `tegularis-board_${version}_amd64.deb`);
const zip = join(dist, `tegularis-${version}-web.zip`);

// A line of a unit or settings file as systemd splits it: words, double quotes kept
// together (and taken off).
function words(line) {
  return [...line.matchAll(/"((?:[^"\\]|\\.)*)"|(\S+)/g)].map(([, quoted, plain]) =>
    (quoted !== undefined ? quoted.replace(/\\(.)/g, '$1') : plain));
}

// The settings an EnvironmentFile= gives: KEY=VALUE lines, comments and blank lines
// skipped, a value in double quotes taken as it stands inside them.
function settings(text) {
  const values = {};
  for (const line of text.split('\n').map((l) => l.trim())) {
    if (line === '' || line.startsWith('#')) continue;
    const setting = /^([A-Za-z_][A-Za-z0-9_]*)=(.*)$/.exec(line);
    assert.ok(setting, `not a setting: ${line}`);
    values[setting[1]] = /^".*"$/.test(setting[2]) ? words(setting[2])[0] : setting[2];
  }
  return values;
}

// ExecStart's words with the environment put in, as systemd does: ${NAME} is its value in
// the word, a word that is $NAME alone becomes the value's words (none when empty).
function commandLine(exec, environment) {
  const value = (name) => {
    assert.ok(Object.hasOwn(environment, name), `ExecStart uses ${name}, which the unit does not set`);
    return environment[name];
  };
  return words(exec).flatMap((word) => {
    const whole = /^\$([A-Za-z_][A-Za-z0-9_]*)$/.exec(word);
    if (whole) return value(whole[1]).split(/\s+/).filter((w) => w !== '');
    return [word.replace(/\$\{([A-Za-z_][A-Za-z0-9_]*)\}/g, (_, name) => value(name))];
  });
}

// The unit's one value of KEY.
function unitValue(unit, key) {
  const lines = unit.split('\n').filter((line) => line.startsWith(`${key}=`));
  assert.equal(lines.length, 1, `the unit's ${key}= lines: ${lines.length}`);
  return lines[0].slice(key.length + 1);
}

// The settings file with NAME=VALUE put in place of each of its own lines for NAME, as a
// host edits it.
function edited(text, changes) {
  for (const [name, value] of Object.entries(changes)) {
    const line = new RegExp(`^${name}=.*$`, 'm');
    assert.match(text, line, `the settings file has no ${name}=`);
    text = text.replace(line, `${name}=${value}`);
  }
  return text;
}

let work, board, browser;

before(async () => {
  assert.ok(existsSync(deb), `no ${deb}: scripts/release builds it`);
  work = await tempDir();
  const root = join(work, 'package');
  const unpacked = await run('dpkg-deb', ['-x', deb, root]);
  assert.equal(unpacked.status, 0, unpacked.stderr);
  const page = await run('unzip', ['-q', zip, '-d', join(work, 'srv')]);
  assert.equal(page.status, 0, page.stderr);

  const unit = await readFile(join(root, 'lib/systemd/system/tegularis-board.service'), 'utf8');
  assert.equal(unitValue(unit, 'EnvironmentFile'), '-/etc/default/tegularis-board');
  const data = join(work, 'data');
  const file = edited(await readFile(join(root, 'etc/default/tegularis-board'), 'utf8'), {
    LISTEN: '127.0.0.1:0',
    DATABASE: `"--data ${data}"`,
    PAGE: `"--page ${join(work, 'srv', `tegularis-${version}-web`)}"`,
  });
  // The unit's defaults, then the settings file's values over them.
  const environment = { ...settings(words(unitValue(unit, 'Environment')).join('\n')), ...settings(file) };
  const [program, ...args] = commandLine(unitValue(unit, 'ExecStart'), environment);
  assert.equal(program, '/usr/bin/tegularis-board');
  board = await runBoard([join(root, program), ...args]);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await closeBrowser(browser);
  if (board) await board.stop();
  if (work) await rm(work, { recursive: true, force: true });
});

test('the packaged board\'s page plays goal 0, sends it under a new name and watches it to its result', async () => {
  const played = await playGoal0(browser, board.url, 12);
  await sendFromPage(played, 'Hana');
  assert.equal(await boardSaid(played, /^Rank/), 'Rank 1 of 1 by score, 1 of 1 by time');
  assert.deepEqual(played.errors, []);

  // Another player's tab opens the board's panel and watches Hana's run.
  const script = await goal0Route(12);
  const context = await browser.createBrowserContext();
  try {
    const page = await openPanel(context, board.url, 1, scriptPasses(script).length + 1);
    assert.equal(await page.$eval('#board-table tbody td:nth-child(2)', (cell) => cell.textContent), 'Hana');
    assert.equal(await watchTop(page, script), 0);
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});
