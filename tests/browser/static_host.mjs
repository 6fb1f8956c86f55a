// A static web host of a folder on 127.0.0.1, as simple as any: files by their path (a
// folder's index.html for the folder), nothing else, and not a file outside the folder.
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';
import path from 'node:path';

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png' };

// Serves `root` on a free port; every path asked is pushed to `served`, in order. Resolves
// with the server and its origin (no slash at the end).
export async function serveFolder(root, served = []) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    served.push(name);
    let file = path.join(root, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    let bytes;
    try {
      if (statSync(file).isDirectory()) file = path.join(file, 'index.html');
      bytes = readFileSync(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache' });
    response.end(bytes);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}
