// tools/web-server.js: the page's files with the types a browser needs
// (a module that is not application/wasm does not stream), nothing from
// outside the folder, and only reading.
'use strict';

const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { serve } = require(path.join(__dirname, '..', '..', 'tools', 'web-server.js'));

function request(port, method, target) {
  return new Promise((resolve, reject) => {
    // A raw path, so that "/../" reaches the server as it was written.
    const outgoing = http.request({ host: '127.0.0.1', port, method, path: target }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, type: response.headers['content-type'],
                                         body: Buffer.concat(chunks).toString('latin1') }));
    });
    outgoing.on('error', reject);
    outgoing.end();
  });
}

async function main() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'talvorin-server-'));
  const site = path.join(root, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(site, 'index.html'), '<p>page</p>');
  fs.writeFileSync(path.join(site, 'talvorin.js'), 'script');
  fs.writeFileSync(path.join(site, 'talvorin.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(site, 'sub', 'index.html'), 'inner');
  fs.writeFileSync(path.join(root, 'secret.txt'), 'outside');
  const server = serve({ folder: site, port: 0 });
  await new Promise((resolve) => server.once('listening', resolve));
  const { port } = server.address();
  const cases = [
    ['GET', '/', 200, 'text/html; charset=utf-8', '<p>page</p>'],
    ['GET', '/index.html?reload=1', 200, 'text/html; charset=utf-8', '<p>page</p>'],
    ['GET', '/talvorin.js', 200, 'text/javascript; charset=utf-8', 'script'],
    ['GET', '/talvorin.wasm', 200, 'application/wasm', '\0asm'],
    ['GET', '/sub/', 200, 'text/html; charset=utf-8', 'inner'],
    ['HEAD', '/talvorin.js', 200, 'text/javascript; charset=utf-8', ''],
    ['GET', '/missing.js', 404, 'text/plain', 'not found\n'],
    ['GET', '/sub', 404, 'text/plain', 'not found\n'],
    ['GET', '/../secret.txt', 404, 'text/plain', 'not found\n'],
    ['GET', '/%2e%2e/secret.txt', 404, 'text/plain', 'not found\n'],
    // Slashes that the address's own rules leave alone, made by decoding.
    ['GET', '/..%2Fsecret.txt', 404, 'text/plain', 'not found\n'],
    ['GET', '/sub/..%2F..%2Fsecret.txt', 404, 'text/plain', 'not found\n'],
    ['GET', '/%E0%A4%A', 404, 'text/plain', 'not found\n'],
    ['POST', '/index.html', 405, undefined, ''],
  ];
  let failed = 0;
  for (const [method, target, status, type, body] of cases) {
    const got = await request(port, method, target);
    try {
      assert.deepStrictEqual([got.status, got.type, got.body], [status, type, body]);
    } catch (error) {
      failed += 1;
      console.log(`${method} ${target}: ${error.message}`);
    }
  }
  server.close();
  fs.rmSync(root, { recursive: true, force: true });
  console.log(`${cases.length - failed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
