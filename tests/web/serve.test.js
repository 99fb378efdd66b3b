// The static server (scripts/lib/web_serve.js), no browser: files inside its
// folder, gzip where the request takes it; paths that climb out of the folder
// (to a sibling whose name starts with the folder's, or through a symbolic
// link that leads out of it) are 404, links that stay inside are served,
// malformed %
// escapes 400, and the server answers on after each.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { start_server } = require('./browser');

// A raw GET (node's http keeps the path as written, %2f and .. included).
function get(url, pathname, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get(url.replace(/\/$/, '') + pathname, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () =>
        resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
  });
}

test('the server keeps to its folder, refuses bad escapes, gzips, and serves on', async () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-serve-'));
  const site = path.join(top, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.mkdirSync(path.join(top, 'site-x'));
  const page = Buffer.from('<p>' + 'weather '.repeat(500) + '</p>\n');
  fs.writeFileSync(path.join(site, 'index.html'), page);
  fs.writeFileSync(path.join(site, 'sub', 'a.js'), 'var a = 1;\n');
  fs.writeFileSync(path.join(top, 'site-x', 'secret.txt'), 'secret\n');
  fs.writeFileSync(path.join(top, 'secret.txt'), 'secret\n');
  fs.symlinkSync(path.join(site, 'sub', 'a.js'), path.join(site, 'inside.js'));
  fs.symlinkSync(path.join(top, 'secret.txt'), path.join(site, 'out.txt'));
  fs.symlinkSync(path.join('..', 'site-x'), path.join(site, 'out'));
  fs.symlinkSync(path.join('..', '..', 'secret.txt'), path.join(site, 'sub', 'deep.txt'));
  const server = await start_server(site);
  try {
    const cases = [
      // [path, status, what]
      ['/', 200, 'the index'],
      ['/sub/a.js', 200, 'a file in a sub-folder'],
      ['/sub/%61.js', 200, 'an escaped letter'],
      ['/..%2fsite-x/secret.txt', 404, 'a sibling folder by an escaped slash'],
      ['/%2e%2e/site-x/secret.txt', 404, 'a sibling folder by escaped dots'],
      ['/sub/..%2f..%2f..%2fsecret.txt', 404, 'the parent folder'],
      ['/%2e%2e%2fsecret.txt', 404, 'the parent folder by escapes only'],
      ['/missing.js', 404, 'a missing file'],
      ['/sub', 404, 'a folder'],
      ['/%E0%A4%A', 400, 'a cut escape'],
      ['/%zz.js', 400, 'a bad escape'],
      ['/%00.js', 404, 'a NUL'],
      ['/inside.js', 200, 'a link to a file inside'],
      ['/out.txt', 404, 'a link to a file outside'],
      ['/out/secret.txt', 404, 'a file in a linked folder outside'],
      ['/sub/deep.txt', 404, 'a relative link that climbs out'],
    ];
    for (const [pathname, status, what] of cases) {
      const answer = await get(server.url, pathname);
      assert.strictEqual(answer.status, status, `${what} (${pathname}): ${answer.body}`);
      if (status !== 200) assert.doesNotMatch(String(answer.body), /secret/, what);
    }

    // Compressed only where the request takes it, the same bytes either way.
    const plain = await get(server.url, '/');
    assert.strictEqual(plain.headers['content-encoding'], undefined);
    assert.deepStrictEqual(plain.body, page);
    const packed = await get(server.url, '/', { 'accept-encoding': 'gzip, deflate, br' });
    assert.strictEqual(packed.headers['content-encoding'], 'gzip');
    assert.ok(packed.body.length < page.length / 10, `gzip gave ${packed.body.length} of ${page.length} bytes`);
    assert.strictEqual(Number(packed.headers['content-length']), packed.body.length);
    assert.deepStrictEqual(zlib.gunzipSync(packed.body), page);
    const refused = await get(server.url, '/', { 'accept-encoding': 'gzip;q=0, identity' });
    assert.strictEqual(refused.headers['content-encoding'], undefined);

    // A changed file is compressed afresh.
    fs.writeFileSync(path.join(site, 'index.html'), 'changed\n');
    const changed = await get(server.url, '/', { 'accept-encoding': 'gzip' });
    assert.strictEqual(String(zlib.gunzipSync(changed.body)), 'changed\n');
    assert.ok(server.running(), 'the server stopped');
  } finally {
    server.stop();
    fs.rmSync(top, { recursive: true, force: true });
  }
});
