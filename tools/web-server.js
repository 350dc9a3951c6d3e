// A small static web server for the game's page: serves one folder on
// 127.0.0.1 and prints the page's address. Node.js's own modules only; the
// tests and the benchmark use serve() in their own process.
//
//   node tools/web-server.js FOLDER [--port N]   (N = 0 picks a free port)
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
};

function parseArguments(argv) {
  let folder = null;
  let port = 8037;
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] === '--port' && i + 1 < argv.length) {
      port = Number(argv[i + 1]);
      i += 1;
    } else if (folder === null && !argv[i].startsWith('-')) {
      folder = argv[i];
    } else {
      throw new Error(`unknown argument ${argv[i]}`);
    }
  }
  if (folder === null || !Number.isInteger(port) || port < 0 || port > 65535) {
    throw new Error('usage: node tools/web-server.js FOLDER [--port N]');
  }
  return { folder: path.resolve(folder), port };
}

// The file a request names inside the folder, or null for anything that
// would reach outside it.
function fileFor(folder, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://page').pathname);
  } catch (error) {
    return null;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.resolve(folder, `.${name}`);
  return file === folder || file.startsWith(folder + path.sep) ? file : null;
}

function serve({ folder, port }) {
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = fileFor(folder, request.url);
    fs.stat(file || '', (statError, status) => {
      if (file === null || statError || !status.isFile()) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': status.size,
        // A rebuilt game reaches the browser on the next reload (its
        // service worker shows it from the reload after).
        'Cache-Control': 'no-cache',
      });
      if (request.method === 'HEAD') {
        response.end();
      } else {
        fs.createReadStream(file).pipe(response);
      }
    });
  });
  server.listen(port, '127.0.0.1');
  return server;
}

if (require.main === module) {
  try {
    const server = serve(parseArguments(process.argv.slice(2)));
    server.on('listening', () => {
      console.log(`TALVORIN is served at http://127.0.0.1:${server.address().port}/`);
    });
    server.on('error', (error) => {
      console.error(`web-server: ${error.message}`);
      process.exit(1);
    });
  } catch (error) {
    console.error(`web-server: ${error.message}`);
    process.exit(2);
  }
}

module.exports = { serve };
