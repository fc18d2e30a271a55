// Serves a built site folder on http://127.0.0.1:PORT/ with the types its
// files need (WebAssembly is compiled while it streams only as
// application/wasm).
//   usage: node web/serve.mjs SITE_FOLDER [PORT]
import {createReadStream, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, sep} from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.dat': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
};
const root = process.argv[2];
const port = Number(process.argv[3] || 8000);
if (!root) {
  console.error('usage: node web/serve.mjs SITE_FOLDER [PORT]');
  process.exit(2);
}

createServer((request, response) => {
  // An address that does not parse or decode ('//', '/%') is the asker's
  // mistake, and the server goes on.
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    response.writeHead(400, {'Content-Type': 'text/plain'});
    response.end('bad request\n');
    return;
  }
  // Only what lies inside the folder is served.
  const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  let size = -1;
  try {
    if (file.startsWith(normalize(root) + sep)) size = statSync(file).isFile() ? statSync(file).size : -1;
  } catch {
    size = -1;
  }
  if (size < 0 || (request.method !== 'GET' && request.method !== 'HEAD')) {
    response.writeHead(size < 0 ? 404 : 405, {'Content-Type': 'text/plain'});
    response.end(size < 0 ? 'not found\n' : 'method not allowed\n');
    return;
  }
  response.writeHead(200, {
    'Content-Type': types[extname(file)] || 'application/octet-stream',
    'Content-Length': size,
    'Cache-Control': 'no-cache',
  });
  if (request.method === 'HEAD') response.end();
  else createReadStream(file).pipe(response);
}).listen(port, '127.0.0.1', () => console.log(`serving ${root} on http://127.0.0.1:${port}/`));
