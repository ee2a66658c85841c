// Serves a folder (the built page) on 127.0.0.1 only and prints its address. Every answer
// says `no-cache` with an ETag, so browsers always ask again (the service worker's file
// above all) and an unchanged file costs a short 304; the game's code, the scripts and the
// font go gzip-compressed to browsers that accept it (they unpack the same bytes).
//
//   node web/serve.mjs DIR [PORT]     PORT 0 (the default) lets the system choose one
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { gzip } from 'node:zlib';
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
const gzipped = new Map();  // file -> { tag, body }: each file compressed once per version

export function serve(dir, port = 0) {
  const root = resolve(dir);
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
      const compress = COMPRESSED.has(extname(file)) && /\bgzip\b/.test(request.headers['accept-encoding'] || '');
      const etag = compress ? tag.replace(/"$/, '-gz"') : tag;
      const headers = { ETag: etag, Vary: 'Accept-Encoding' };
      if ((request.headers['if-none-match'] || '').split(/\s*,\s*/).includes(etag)) return send(304, undefined, type, headers);
      let body = await readFile(file);
      if (compress) {
        let kept = gzipped.get(file);
        if (!kept || kept.tag !== tag) {
          kept = { tag, body: await promisify(gzip)(body) };
          gzipped.set(file, kept);
        }
        body = kept.body;
        headers['Content-Encoding'] = 'gzip';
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
  const [dir, port = '0'] = process.argv.slice(2);
  if (!dir || !/^\d+$/.test(port) || Number(port) > 65535) {
    console.error('usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  serve(dir, Number(port)).then((server) => {
    console.log(`http://127.0.0.1:${server.address().port}/`);
  }, (error) => {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  });
}
