// Serves one folder over HTTP on 127.0.0.1, for scripts/web and the web
// tests: node scripts/lib/web_serve.js FOLDER [PORT]. Port 0 (the default)
// takes a free one. Prints "serving http://127.0.0.1:PORT/" once listening;
// runs until killed. Browsers treat 127.0.0.1 as a secure context, which the
// page's audio worklet needs.
//
// Only GET and HEAD of files inside the folder: a path that resolves outside
// it (through "..", encoded or not, or through a symbolic link that leads out
// of the folder: paths are judged by their real path, links resolved) is a
// 404 like a missing file, a path with
// a malformed % escape a 400; neither stops the server, nor does an error
// while answering (a 500). Files go out gzip-compressed (level 9) when the
// request's Accept-Encoding takes gzip and the file is not already
// compressed, as static hosts send them; each file's compressed form is kept
// in memory until the file changes (its size or time), so a file is
// compressed once, off the event loop (zlib's thread pool), and the folder's
// own files are compressed as soon as the server listens, before any
// request. Symbolic links whose real path stays inside the folder are
// followed.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const folder = fs.realpathSync(path.resolve(process.argv[2] || '.'));
const port = Number(process.argv[3] || 0);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.it': 'application/octet-stream',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};
const compressed_already = new Set(['.png', '.gz']);
const gzipped = new Map();  // file -> { stamp, packed: a promise of the gzip form }
const small_file = 256 * 1024;

// The file a URL path names inside the folder, null for one outside it;
// throws URIError on a malformed escape.
function file_of(pathname) {
  const file = path.resolve(folder, '.' + decodeURIComponent(pathname));
  if (file !== folder && !file.startsWith(folder + path.sep)) return null;
  return pathname.endsWith('/') ? path.join(file, 'index.html') : file;
}

// Calls back with the real path of a file (links resolved) when it lies
// inside the folder, else with null (also when it does not exist).
function real_inside(file, callback) {
  fs.realpath(file, (error, real) => {
    const inside = !error && (real === folder || real.startsWith(folder + path.sep));
    callback(inside ? real : null);
  });
}

function takes_gzip(request) {
  return /(^|[\s,])gzip(\s*;\s*q=(1|0?\.\d*[1-9]\d*))?\s*(,|$)/i.test(request.headers['accept-encoding'] || '');
}

// Resolves to the file's gzip form, compressed once per version of the file.
function gzip_of(file, stat, body) {
  const stamp = `${stat.size}:${stat.mtimeMs}`;
  const kept = gzipped.get(file);
  if (kept && kept.stamp === stamp) return kept.packed;
  // Small files at once (milliseconds), so that they never wait behind a
  // large one in the thread pool.
  if (body.length < small_file) {
    const packed = Promise.resolve(zlib.gzipSync(body, { level: 9 }));
    gzipped.set(file, { stamp, packed });
    return packed;
  }
  const packed = new Promise((resolve, reject) => {
    zlib.gzip(body, { level: 9 }, (error, result) => (error ? reject(error) : resolve(result)));
  });
  gzipped.set(file, { stamp, packed });
  packed.catch(() => gzipped.delete(file));
  return packed;
}

// Compresses the folder's files ahead of the first request for them.
function compress_ahead() {
  for (const name of fs.readdirSync(folder)) {
    if (compressed_already.has(path.extname(name))) continue;
    real_inside(path.join(folder, name), (file) => {
      if (!file) return;
      fs.stat(file, (stat_error, stat) => {
        if (stat_error || !stat.isFile()) return;
        fs.readFile(file, (error, body) => {
          if (!error) gzip_of(file, stat, body).catch(() => {});
        });
      });
    });
  }
}

function answer(response, status, text) {
  response.writeHead(status, { 'content-type': 'text/plain' });
  response.end(text + '\n');
}

function serve(request, response) {
  let file;
  try {
    file = file_of(new URL(request.url, 'http://127.0.0.1').pathname);
  } catch (error) {
    answer(response, 400, 'bad request');
    return;
  }
  if (!file || (request.method !== 'GET' && request.method !== 'HEAD') || file.includes('\0')) {
    answer(response, 404, 'not found');
    return;
  }
  real_inside(file, (real) => {
    if (!real) {
      answer(response, 404, 'not found');
      return;
    }
    send(request, response, real, path.extname(file));
  });
}

// Answers with the file at its real path `file` (inside the folder), typed
// and compressed by the extension of the name asked for.
function send(request, response, file, extension) {
  fs.stat(file, (stat_error, stat) => {
    if (stat_error || !stat.isFile()) {
      answer(response, 404, 'not found');
      return;
    }
    fs.readFile(file, async (error, body) => {
      try {
        if (error) {
          answer(response, 404, 'not found');
          return;
        }
        const headers = {
          'content-type': types[extension] || 'application/octet-stream',
          'cache-control': 'no-cache',
          vary: 'accept-encoding',
        };
        if (takes_gzip(request) && !compressed_already.has(extension)) {
          body = await gzip_of(file, stat, body);
          headers['content-encoding'] = 'gzip';
        }
        headers['content-length'] = body.length;
        response.writeHead(200, headers);
        response.end(request.method === 'HEAD' ? undefined : body);
      } catch (failure) {
        console.error(`web_serve: ${request.url}: ${failure}`);
        if (!response.headersSent) answer(response, 500, 'server error');
        else response.destroy();
      }
    });
  });
}

const server = http.createServer((request, response) => {
  try {
    serve(request, response);
  } catch (failure) {
    console.error(`web_serve: ${request.url}: ${failure}`);
    if (!response.headersSent) answer(response, 500, 'server error');
  }
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
  compress_ahead();
});
