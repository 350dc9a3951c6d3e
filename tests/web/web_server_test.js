// tools/web-server.js, run as tools/serve-web runs it: the page's files with
// the types a browser needs (a module that is not application/wasm does not
// stream), nothing from outside the folder, only reading; names that no
// file can have refused, a file that cannot be read answered with 500, and
// downloads that browsers abandon leaving no file open.
'use strict';

const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');

const kServer = path.join(__dirname, '..', '..', 'tools', 'web-server.js');
const kAbandoned = 200;
// Larger than what the loopback's socket buffers take in before a client
// reads, so that an abandoned download is left in the middle of the file.
const kLargeSize = 48 * 1024 * 1024;

let failed = 0;
let passed = 0;
function check(name, test) {
  try {
    test();
    passed += 1;
  } catch (error) {
    failed += 1;
    console.log(`${name}: ${error.message}`);
  }
}

function request(port, method, target) {
  return new Promise((resolve) => {
    // A raw path, so that "/../" reaches the server as it was written; a
    // connection of its own, closed after the answer.
    const outgoing = http.request({ host: '127.0.0.1', port, method, path: target, agent: false },
                                  (response) => {
                                    const chunks = [];
                                    response.on('data', (chunk) => chunks.push(chunk));
                                    response.on('end', () => resolve({
                                      status: response.statusCode,
                                      type: response.headers['content-type'],
                                      body: Buffer.concat(chunks),
                                    }));
                                  });
    // A server that went away mid-answer shows as the error's code.
    outgoing.on('error', (error) => resolve({ status: error.code, type: undefined, body: Buffer.alloc(0) }));
    outgoing.end();
  });
}

// The request line as written, bytes the client library would refuse to
// send; the status line of the answer.
function rawRequest(port, line) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    let received = '';
    socket.on('connect', () => socket.write(`${line}\r\nHost: 127.0.0.1\r\n\r\n`, 'latin1'));
    socket.on('data', (chunk) => { received += chunk.toString('latin1'); });
    socket.on('error', () => {});
    socket.on('close', () => resolve(received.split('\r\n')[0]));
  });
}

// A download of `target` that takes its first bytes and then nothing, the
// way a stalled browser holds a connection open; `release` cuts it.
function heldDownload(port, target) {
  return new Promise((resolve) => {
    const outgoing = http.request({ host: '127.0.0.1', port, path: target, agent: false },
                                  (response) => {
                                    response.once('data', () => {
                                      response.pause();
                                      resolve({ status: response.statusCode,
                                                release: () => outgoing.destroy() });
                                    });
                                  });
    outgoing.on('error', (error) => {
      if (!outgoing.destroyed) resolve({ status: error.code, release: () => {} });
    });
    outgoing.end();
  });
}

// A download of `target` left after its first bytes, the way a browser
// leaves a page mid-load: the connection cut without a word.
function abandonedDownload(port, target) {
  return new Promise((resolve, reject) => {
    const outgoing = http.request({ host: '127.0.0.1', port, path: target, agent: false },
                                  (response) => {
                                    response.once('data', () => {
                                      outgoing.destroy();
                                      resolve(response.statusCode);
                                    });
                                  });
    outgoing.on('error', (error) => {
      if (!outgoing.destroyed) reject(error);
    });
    outgoing.end();
  });
}

function descriptorsOf(pid) {
  try {
    return fs.readdirSync(`/proc/${pid}/fd`);
  } catch (error) {
    throw new Error(`the server (process ${pid}) has ended`);
  }
}

function openFilesUnder(pid, folder) {
  const found = [];
  for (const fd of descriptorsOf(pid)) {
    try {
      const target = fs.readlinkSync(`/proc/${pid}/fd/${fd}`);
      if (target.startsWith(folder)) found.push(target);
    } catch (error) {
      // Closed between the listing and the look.
    }
  }
  return found;
}

const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// Polls `probe` until it returns true or `limit` milliseconds have passed.
async function eventually(probe, limit) {
  const deadline = Date.now() + limit;
  for (;;) {
    if (probe()) return true;
    if (Date.now() > deadline) return false;
    await sleep(50);
  }
}

// The server in a process of its own, with at most `descriptors` open
// files when given.
function startServer(site, descriptors) {
  const command = ['exec "$0" "$@"', process.execPath, kServer, site, '--port', '0'];
  if (descriptors) command[0] = `ulimit -n ${descriptors} && ${command[0]}`;
  const server = childProcess.spawn('/bin/sh', ['-c', ...command],
                                    { stdio: ['ignore', 'pipe', 'pipe'] });
  let errors = '';
  server.stderr.on('data', (chunk) => { errors += chunk; });
  server.errors = () => errors;
  return new Promise((resolve, reject) => {
    let printed = '';
    server.stdout.on('data', (chunk) => {
      printed += chunk;
      const address = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(printed);
      if (address) resolve({ server, port: Number(address[1]) });
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code}): ${errors}`)));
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
  // A named pipe, whose opening would wait for a writer.
  childProcess.execFileSync('mkfifo', [path.join(site, 'pipe')]);
  // A file that opens and then fails to read: the reading process's own
  // memory at address 0.
  fs.symlinkSync('/proc/self/mem', path.join(site, 'unreadable.wasm'));
  const large = Buffer.alloc(kLargeSize);
  for (let at = 0; at < large.length; at += 4096) large.writeUInt32LE(at, at);
  fs.writeFileSync(path.join(site, 'large.wasm'), large);

  const { server, port } = await startServer(site);
  let ended = null;
  server.on('exit', (code, signal) => { ended = `${code} ${signal}`; });
  try {
    const notFound = [404, 'text/plain', 'not found\n'];
    const cases = [
      ['GET', '/', 200, 'text/html; charset=utf-8', '<p>page</p>'],
      ['GET', '/index.html?reload=1', 200, 'text/html; charset=utf-8', '<p>page</p>'],
      ['GET', '/talvorin.js', 200, 'text/javascript; charset=utf-8', 'script'],
      ['GET', '/talvorin.wasm', 200, 'application/wasm', '\0asm'],
      ['GET', '/sub/', 200, 'text/html; charset=utf-8', 'inner'],
      ['HEAD', '/talvorin.js', 200, 'text/javascript; charset=utf-8', ''],
      ['GET', '/missing.js', ...notFound],
      ['GET', '/sub', ...notFound],
      ['GET', '/talvorin.js/', ...notFound],
      ['GET', '/../secret.txt', ...notFound],
      ['GET', '/%2e%2e/secret.txt', ...notFound],
      // Slashes that the address's own rules leave alone, made by decoding.
      ['GET', '/..%2Fsecret.txt', ...notFound],
      ['GET', '/sub/..%2F..%2Fsecret.txt', ...notFound],
      ['GET', '/%E0%A4%A', ...notFound],
      ['GET', '/%ZZ', ...notFound],
      // NUL, which the system's calls refuse by throwing.
      ['GET', '/%00', ...notFound],
      ['GET', '/index.html%00', ...notFound],
      ['GET', '/index.html%00.js', ...notFound],
      ['GET', '/sub/%00/index.html', ...notFound],
      ['HEAD', '/%00', 404, 'text/plain', ''],
      ['GET', `/${'x'.repeat(5000)}`, ...notFound],
      ['GET', '/pipe', ...notFound],
      ['GET', '/unreadable.wasm', 500, 'text/plain', 'cannot read the file\n'],
      ['POST', '/index.html', 405, undefined, ''],
    ];
    for (const [method, target, status, type, body] of cases) {
      const got = await request(port, method, target);
      check(`${method} ${target.slice(0, 40)}`, () => {
        assert.deepStrictEqual([got.status, got.type, got.body.toString('latin1')],
                               [status, type, body]);
      });
    }

    const rawCases = [
      ['a raw NUL', 'GET /\0 HTTP/1.1', 'HTTP/1.1 400 Bad Request'],
      ['a request line that is not one', 'NOT A REQUEST', 'HTTP/1.1 400 Bad Request'],
    ];
    for (const [name, line, status] of rawCases) {
      const got = await rawRequest(port, line);
      check(name, () => assert.strictEqual(got, status));
    }
    check('the server after the bad names', () => assert.strictEqual(ended, null));

    // What the server holds open at rest, once the requests above have
    // closed their connections on its side too.
    let before = descriptorsOf(server.pid).length;
    await eventually(() => {
      const now = descriptorsOf(server.pid).length;
      const settled = now === before;
      before = now;
      return settled;
    }, 10000);

    const statuses = await Promise.all(
      Array.from({ length: kAbandoned }, () => abandonedDownload(port, '/large.wasm')));
    check('the abandoned downloads began', () => {
      assert.deepStrictEqual(statuses, Array(kAbandoned).fill(200));
    });
    let after = null;
    await eventually(() => {
      after = descriptorsOf(server.pid).length;
      return after <= before;
    }, 30000);
    // No more than at rest (a connection still closing then may have held
    // one more), and none of them the site's files.
    check(`${kAbandoned} abandoned downloads`, () => {
      assert.ok(after <= before, `${after} descriptors open, ${before} at rest`);
      assert.deepStrictEqual(openFilesUnder(server.pid, site), []);
    });

    // Still serving, the whole file and then a small one.
    const whole = await request(port, 'GET', '/large.wasm');
    check('a whole download after them', () => {
      assert.deepStrictEqual([whole.status, whole.body.length, whole.body.equals(large)],
                             [200, kLargeSize, true]);
    });
    const page = await request(port, 'GET', '/');
    check('the page after them', () => {
      assert.deepStrictEqual([page.status, page.body.toString()], [200, '<p>page</p>']);
    });
    check('the server at the end', () => {
      assert.deepStrictEqual([ended, server.errors()], [null, '']);
    });
  } finally {
    server.kill('SIGTERM');
  }
  try {
    await outOfDescriptors(site, large);
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

// A server out of descriptors: with few allowed, held downloads use them
// up, and what comes next is answered with 500 or turned away at the door,
// while the server goes on and serves again once they are let go.
async function outOfDescriptors(site, large) {
  const { server, port } = await startServer(site, 64);
  let ended = null;
  server.on('exit', (code, signal) => { ended = `${code} ${signal}`; });
  try {
    await request(port, 'GET', '/');
    let before = descriptorsOf(server.pid).length;
    await eventually(() => {
      const now = descriptorsOf(server.pid).length;
      const settled = now === before;
      before = now;
      return settled;
    }, 10000);
    const held = [];
    for (let i = 0; i < 48; i += 1) held.push(await heldDownload(port, '/large.wasm'));
    const statuses = held.map((download) => download.status);
    check('downloads past the descriptors there are', () => {
      assert.deepStrictEqual(
        statuses.filter((status) => ![200, 500, 'ECONNRESET'].includes(status)), []);
      assert.ok(statuses.includes(200), statuses.join(' '));
      assert.ok(statuses.some((status) => status !== 200), statuses.join(' '));
    });
    for (const download of held) download.release();
    let after = null;
    await eventually(() => {
      after = descriptorsOf(server.pid).length;
      return after <= before;
    }, 30000);
    // Node keeps one descriptor spare for turning connections away, and
    // cannot always take it back while the downloads still hold theirs.
    check('the descriptors once the downloads are let go', () => {
      assert.ok(after <= before, `${after} > ${before}`);
      assert.deepStrictEqual(openFilesUnder(server.pid, site), []);
    });
    const whole = await request(port, 'GET', '/large.wasm');
    check('a whole download once they are let go', () => {
      assert.deepStrictEqual([whole.status, whole.body.equals(large), ended], [200, true, null]);
    });
  } finally {
    server.kill('SIGTERM');
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
