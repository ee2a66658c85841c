// Serves a folder (the built page) on 127.0.0.1 only and prints its address. Every answer
// says `no-cache` with an ETag, so browsers always ask again (the service worker's file
// above all) and an unchanged file costs a short 304. The game's code, the scripts and the
// font go compressed to browsers that accept it (they unpack the same bytes): brotli where
// accepted, else gzip, from the copies `--precompress` made at build time (each checked
// against its file's hash before it is sent), else gzip made here once per version.
//
//   node web/serve.mjs DIR [PORT [COMPRESSED]]    PORT 0 (the default) lets the system
//                                                  choose one; COMPRESSED: the copies' folder
//   node web/serve.mjs --precompress DIR COMPRESSED
//       writes FILE.br, FILE.gz and FILE.sha256 (its file's hash) into COMPRESSED for each
//       file of DIR that goes compressed, keeping those whose file has not changed
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { mkdir, readFile, readdir, rename, stat, writeFile } from 'node:fs/promises';
import { basename, extname, join, resolve, sep } from 'node:path';
import { brotliCompress, constants, gzip } from 'node:zlib';
import { promisify } from 'node:util';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.wasm', '.ttf', '.txt', '.svg', '.webmanifest']);
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// Whether an Accept-Encoding header takes `coding` (named, and not with q=0).
function accepts(header, coding) {
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.toLowerCase().split(';').map((p) => p.trim());
    if (name !== coding) continue;
    const q = params.find((p) => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  }
  return false;
}

// The strongest of each: brotli's largest window, told what kind of data it packs.
function compressions(file, body) {
  const mode = extname(file) === '.ttf' ? constants.BROTLI_MODE_FONT
    : extname(file) === '.wasm' ? constants.BROTLI_MODE_GENERIC : constants.BROTLI_MODE_TEXT;
  return Promise.all([
    promisify(brotliCompress)(body, { params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_LGWIN]: constants.BROTLI_MAX_WINDOW_BITS,
      [constants.BROTLI_PARAM_MODE]: mode,
      [constants.BROTLI_PARAM_SIZE_HINT]: body.length,
    } }),
    promisify(gzip)(body, { level: 9 }),
  ]);
}

export async function precompress(dir, out) {
  await mkdir(out, { recursive: true });
  for (const name of (await readdir(dir)).sort()) {
    if (!COMPRESSED.has(extname(name))) continue;
    const body = await readFile(join(dir, name));
    const hash = sha256(body);
    const kept = await readFile(join(out, `${name}.sha256`), 'utf8').catch(() => '');
    if (kept === hash) continue;
    const [br, gz] = await compressions(name, body);
    // The hash last, each file whole: an interrupted run leaves no copy that passes.
    for (const [suffix, bytes] of [['.br', br], ['.gz', gz], ['.sha256', hash]]) {
      await writeFile(join(out, `${name}${suffix}.part`), bytes);
      await rename(join(out, `${name}${suffix}.part`), join(out, `${name}${suffix}`));
    }
  }
}

// Each file's compressed bodies, once per version of the file (its size and time).
const bodies = new Map();  // file -> { tag, br, gz }
async function compressedBodies(file, tag, body, out) {
  let kept = bodies.get(file);
  if (kept && kept.tag === tag) return kept;
  kept = { tag, br: null, gz: null };
  if (out) {
    const name = join(out, basename(file));
    const [hash, br, gz] = await Promise.all([`${name}.sha256`, `${name}.br`, `${name}.gz`]
      .map((path) => readFile(path).catch(() => null)));
    if (hash && br && gz && hash.toString() === sha256(body)) Object.assign(kept, { br, gz });
  }
  // No copy of this version made at build time: gzip here, quickly enough for one request.
  if (!kept.gz) kept.gz = await promisify(gzip)(body);
  bodies.set(file, kept);
  return kept;
}

export function serve(dir, port = 0, compressedDir = null) {
  const root = resolve(dir);
  const out = compressedDir ? resolve(compressedDir) : null;
  const server = createServer(async (request, response) => {
    const send = (status, body, type = 'text/plain; charset=utf-8', headers = {}) => {
      response.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-cache', ...headers });
      response.end(request.method === 'HEAD' ? undefined : body);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return send(405, 'method not allowed\n');
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      return send(400, 'bad request\n');
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = resolve(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) return send(404, 'not found\n');
    try {
      const info = await stat(file);
      if (!info.isFile()) return send(404, 'not found\n');
      const type = TYPES[extname(file)] || 'application/octet-stream';
      const tag = `"${info.size.toString(36)}-${Math.floor(info.mtimeMs).toString(36)}"`;
      const compressible = COMPRESSED.has(extname(file));
      const brotli = compressible && accepts(request.headers['accept-encoding'], 'br');
      let encoding = compressible && accepts(request.headers['accept-encoding'], 'gzip') ? 'gzip' : null;
      let body = await readFile(file);
      let packed = null;
      if (encoding || brotli) {
        packed = await compressedBodies(file, tag, body, out);
        if (brotli && packed.br) encoding = 'br';
      }
      const etag = encoding ? tag.replace(/"$/, `-${encoding === 'br' ? 'br' : 'gz'}"`) : tag;
      const headers = { ETag: etag, Vary: 'Accept-Encoding' };
      if ((request.headers['if-none-match'] || '').split(/\s*,\s*/).includes(etag)) return send(304, undefined, type, headers);
      if (encoding) {
        body = encoding === 'br' ? packed.br : packed.gz;
        headers['Content-Encoding'] = encoding;
      }
      send(200, body, type, headers);
    } catch {
      send(404, 'not found\n');
    }
  });
  return new Promise((ready, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => ready(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  if (args[0] === '--precompress') {
    if (args.length !== 3) {
      console.error('usage: node serve.mjs --precompress DIR COMPRESSED');
      process.exit(2);
    }
    precompress(args[1], args[2]).catch((error) => {
      console.error(`serve: ${error.message}`);
      process.exit(1);
    });
  } else {
    const [dir, port = '0', compressed = null] = args;
    if (!dir || !/^\d+$/.test(port) || Number(port) > 65535 || args.length > 3) {
      console.error('usage: node serve.mjs DIR [PORT [COMPRESSED]]');
      process.exit(2);
    }
    serve(dir, Number(port), compressed).then((server) => {
      console.log(`http://127.0.0.1:${server.address().port}/`);
    }, (error) => {
      console.error(`serve: ${error.message}`);
      process.exit(1);
    });
  }
}
