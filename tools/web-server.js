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

// The file a request names inside the folder, or null for a name that
// cannot be a file there: one that does not decode, holds a NUL (which
// the system's calls refuse with a throw) or would reach outside the
// folder.
function fileFor(folder, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://page').pathname);
  } catch (error) {
    return null;
  }
  if (name.includes('\0')) return null;
  if (name.endsWith('/')) name += 'index.html';
  const file = path.resolve(folder, `.${name}`);
  return file === folder || file.startsWith(folder + path.sep) ? file : null;
}

// Errors of opening that only say the name is not a file of the folder's.
const kNotThere = new Set(['ENOENT', 'ENOTDIR', 'ENAMETOOLONG', 'ELOOP', 'EISDIR']);

function answer(response, status, text) {
  if (response.headersSent) {
    // Part of a file has gone out already: only a cut connection tells the
    // browser that the rest will not come.
    response.destroy();
    return;
  }
  const body = `${text}\n`;
  response.writeHead(status, {
    'Content-Type': 'text/plain',
    'Content-Length': Buffer.byteLength(body),
  });
  response.end(body);
}

// Sends the open file `fd` and closes it however the response ends: read
// to its end, failed, or left by a browser that went away mid-download,
// whose response only closes.
function sendFile(request, response, file, fd, size) {
  response.statusCode = 200;
  response.setHeader('Content-Type', kTypes[path.extname(file)] || 'application/octet-stream');
  response.setHeader('Content-Length', size);
  // A rebuilt game reaches the browser on the next reload (its service
  // worker shows it from the reload after).
  response.setHeader('Cache-Control', 'no-cache');
  if (request.method === 'HEAD') {
    fs.close(fd, () => {});
    response.end();
    return;
  }
  const stream = fs.createReadStream(null, { fd, start: 0 });
  response.on('close', () => stream.destroy());
  // The headers wait for the first bytes, so that a file that cannot be
  // read from its start is still answered with 500.
  stream.on('error', () => {
    stream.unpipe(response);
    answer(response, 500, 'cannot read the file');
  });
  stream.pipe(response);
}

function serveFile(request, response, folder) {
  const file = fileFor(folder, request.url);
  if (file === null) {
    answer(response, 404, 'not found');
    return;
  }
  // Opened without waiting, so that a named pipe in the folder cannot hold
  // one of Node's few file threads until a writer comes; for a file the
  // flag changes nothing.
  fs.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK, (openError, fd) => {
    if (openError) {
      answer(response, kNotThere.has(openError.code) ? 404 : 500,
             kNotThere.has(openError.code) ? 'not found' : 'cannot open the file');
      return;
    }
    // The status of what was opened, not of the name, which may have
    // changed meanwhile.
    fs.fstat(fd, (statError, status) => {
      if (statError || !status.isFile()) {
        fs.close(fd, () => {});
        answer(response, statError ? 500 : 404, statError ? 'cannot read the file' : 'not found');
        return;
      }
      // A browser that left before the file was open.
      if (response.destroyed) {
        fs.close(fd, () => {});
        return;
      }
      sendFile(request, response, file, fd, status.size);
    });
  });
}

// The server on `port` (0 picks a free one). Whatever a request or a
// connection does, it is answered or dropped, and the server goes on.
function serve({ folder, port }) {
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    try {
      serveFile(request, response, folder);
    } catch (error) {
      answer(response, 500, 'server error');
    }
  });
  // A request the parser cannot read, or a connection that breaks before
  // its request is whole.
  server.on('clientError', (error, socket) => {
    if (error.code === 'ECONNRESET' || !socket.writable) {
      socket.destroy();
      return;
    }
    socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
  });
  // Once it listens, a connection that cannot be taken (no descriptor
  // left) costs only that connection. Before, an error that its caller
  // does not listen for is thrown, as it would be without this.
  server.on('error', (error) => {
    if (server.listening) {
      console.error(`web-server: ${error.message}`);
    } else if (server.listenerCount('error') === 1) {
      throw error;
    }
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
    // A port that cannot be had.
    server.on('error', (error) => {
      if (server.listening) return;
      console.error(`web-server: ${error.message}`);
      process.exit(1);
    });
  } catch (error) {
    console.error(`web-server: ${error.message}`);
    process.exit(2);
  }
}

module.exports = { serve };
