// The replay tool for node against the Linux one: the same trace to the byte for every
// recorded route, the same run codes, and bad input refused the same way.
import assert from 'node:assert/strict';
import { readdir, writeFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';
import { nativeReplay, nodeReplay, root, run, tempDir } from './lib.mjs';

const both = async (args, input) => [
  await run('node', [nodeReplay, ...args], input),
  await run(nativeReplay, args, input),
];

test('every route replays with --draw to the same bytes as on Linux', async () => {
  const routes = (await readdir(join(root, 'routes'))).filter((f) => f.endsWith('.txt')).sort();
  assert.ok(routes.length >= 20, `only ${routes.length} routes`);
  const check = async (route) => {
    const [web, linux] = await both(['--draw', join(root, 'routes', route)]);
    assert.equal(linux.status, 0, `${route}: ${linux.stderr}`);
    assert.equal(web.status, 0, `${route}: ${web.stderr}`);
    assert.ok(linux.stdout.length > 0);
    assert.ok(web.stdout.equals(linux.stdout), `${route}: the traces differ`);
  };
  for (let i = 0; i < routes.length; i += 2) await Promise.all(routes.slice(i, i + 2).map(check));
});

test('options, settings and standard input behave as on Linux', async () => {
  const cases = [
    [['--quiet', '-'], 'enter\n30 right\nright z\n60 .\n'],
    [['--set', 'player_x=-7.7', '--set', 'gravity=.5', '--set', 'scene=1', '--draw', '-'], '3 right z\n'],
    [['--set', 'jump_speed=999999.99', '--set', 'room=15', '--set', 'scene=1', '-'], '2 .\n'],
    [['--set', 'run_speed=0.000000000000000000000000000000000000000000001', '--set', 'scene=1', '-'], '2 right\n'],
    // floats as the trace prints them, exponents and all
    [['--set', 'player_x=1e+05', '--set', 'vertical_speed=2.3841858e-07', '--set', 'scene=1', '-'], '2 .\n'],
  ];
  for (const [args, input] of cases) {
    const [web, linux] = await both(args, input);
    assert.equal(linux.status, 0, linux.stderr);
    assert.deepEqual([web.status, web.stderr], [linux.status, linux.stderr], args.join(' '));
    assert.ok(web.stdout.equals(linux.stdout), `${args.join(' ')}: the traces differ`);
  }
});

test('bad input is refused with the same line and status as on Linux', async () => {
  const dir = await tempDir();
  try {
    const bad = join(dir, 'bad.txt');
    await writeFile(bad, 'enter\n0 right\n');
    const cases = [
      [[bad]], [[join(dir, 'missing.txt')]], [[dir]], [[]], [['--frobnicate', bad]],
      [['--set', 'scene=3', bad]], [['--set', 'player_x=1e7', bad]], [['--set', 'player_x=1e', bad]], [['--set', 'nothing=1', bad]],
      [['--set']], [['a', 'b']], [['-'], 'enter . right\n'], [['-'], '10000001 .\n'],
    ];
    for (const [args, input] of cases) {
      const [web, linux] = await both(args, input);
      assert.equal(linux.status, 2, `${args.join(' ')}: ${linux.stderr}`);
      assert.deepEqual([web.status, web.stderr, web.stdout.length], [2, linux.stderr, 0], args.join(' '));
    }
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});

test('run codes: the same code, the same trace from a code or a link, the same refusals', async () => {
  const route = join(root, 'routes', 'goal-02.txt');
  const [webLink, linuxLink] = await both(['--link', route]);
  assert.equal(linuxLink.status, 0, linuxLink.stderr);
  assert.ok(webLink.stdout.equals(linuxLink.stdout), 'the codes differ');
  const code = linuxLink.stdout.toString().trim();
  assert.match(code, /^tgr1:[A-Za-z0-9_-]+$/);
  const [fromFile] = await both(['--draw', route]);
  for (const given of [code, `https://tegularis.example/#run=${code}`]) {
    const [web] = await both(['--draw', given]);
    assert.equal(web.status, 0, web.stderr);
    assert.ok(web.stdout.equals(fromFile.stdout), `${given.slice(0, 40)}: not the file's trace`);
  }
  for (const bad of [code.slice(0, 30), `tgr2:${code.slice(5)}`, `${code}!`]) {
    const [web, linux] = await both([bad]);
    assert.equal(linux.status, 2, linux.stderr);
    assert.deepEqual([web.status, web.stderr, web.stdout.length], [2, linux.stderr, 0], bad);
  }
});

test('a trace that cannot be written fails with status 1, as on Linux', async () => {
  const result = await run('sh', ['-c', `node "${nodeReplay}" "${join(root, 'routes', 'goal-00.txt')}" >/dev/full`]);
  assert.equal(result.status, 1);
  assert.match(result.stderr, /^tegularis-replay: cannot write the trace: /);
});
