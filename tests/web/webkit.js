// WebKitGTK for the page's tests: MiniBrowser driven by WebKitWebDriver over
// W3C WebDriver (plain HTTP from node's fetch), behind the few calls of
// puppeteer's page that the tests use, so that a test reads the same in
// every engine: goto, evaluate, keyboard.press, click, touchscreen.tap,
// screenshot, setViewport, evaluateOnNewDocument, close.
//
// Needs an X display (MiniBrowser is a GTK window), a sound server (GStreamer
// plays through PulseAudio) and a writable HOME (GStreamer keeps its registry
// there): scripts/lib/web_test.sh provides the three. Keys and clicks go
// through WebDriver's actions, which are the user's gestures; running a
// script is not one (unlike puppeteer's evaluate in Firefox). Where this
// differs from puppeteer:
// - Classic WebDriver gives no console: page.on does nothing, and the tests
//   read the page's own list of errors (demo_log.errors) in every engine.
// - No script runs before the page's own: evaluateOnNewDocument's scripts go
//   into the page itself, through a small proxy in front of the test's
//   server that puts them at the top of the HTML it passes on (the same
//   address but for the port, 127.0.0.1, a secure context as well).
// - A viewport is the window's size: MiniBrowser's window under --automation
//   has no toolbar, and the X display must be at least that large.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');

const mini_browser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const element_key = 'element-6066-11e4-a52e-4f735466cecf';
const key_codes = { Escape: '\uE00C', Enter: '\uE007', ' ': ' ' };

function free_port() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function request(base, method, route, body) {
  const response = await fetch(base + route, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok || (answer.value && answer.value.error)) {
    const error = answer.value || {};
    throw new Error(`WebDriver ${method} ${route}: ${error.error || response.status}: ${error.message || ''}`);
  }
  return answer.value;
}

// A proxy in front of upstream (http://127.0.0.1:PORT/) that puts scripts at
// the top of every HTML page it passes on; resolves to { port, close }.
function injecting_proxy(upstream, scripts) {
  const target = new URL(upstream);
  const server = http.createServer((incoming, outgoing) => {
    const headers = { ...incoming.headers, host: target.host };
    delete headers['accept-encoding'];  // the HTML is rewritten: ask for it plain
    const forward = http.request({ host: target.hostname, port: target.port, path: incoming.url,
      method: incoming.method, headers }, (answer) => {
      const type = answer.headers['content-type'] || '';
      if (!type.startsWith('text/html')) {
        outgoing.writeHead(answer.statusCode, answer.headers);
        answer.pipe(outgoing);
        return;
      }
      const chunks = [];
      answer.on('data', (chunk) => chunks.push(chunk));
      answer.on('end', () => {
        const html = Buffer.concat(chunks).toString('utf8')
          .replace(/<head>/i, (head) => head + scripts.map((s) => `<script>${s}</script>`).join(''));
        const out = { ...answer.headers, 'content-length': Buffer.byteLength(html) };
        delete out['content-encoding'];
        outgoing.writeHead(answer.statusCode, out);
        outgoing.end(html);
      });
    });
    forward.on('error', () => { outgoing.writeHead(502); outgoing.end(); });
    incoming.pipe(forward);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ port: server.address().port, close: () => server.close() }));
  });
}

// A script that runs fn(...args) in the page, as evaluate's and
// evaluateOnNewDocument's functions or expressions are given.
function script_of(fn, args) {
  if (typeof fn === 'string') return `return (${fn});`;
  return `return (${fn}).apply(null, ${JSON.stringify(args)});`;
}

function make_page(session) {
  const before = [];  // scripts for each new document
  let proxy = null;
  const page = {
    on() {},  // no console over classic WebDriver (see the top)
    async evaluateOnNewDocument(fn, ...args) {
      before.push(`(${fn}).apply(null, ${JSON.stringify(args)});`);
    },
    // The window's size less what its frame takes (measured once set).
    async setViewport({ width, height }) {
      await session.call('POST', '/window/rect', { width, height });
      const inner = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
      if (inner[0] !== width || inner[1] !== height) {
        await session.call('POST', '/window/rect', { width: 2 * width - inner[0], height: 2 * height - inner[1] });
      }
    },
    async goto(url) {
      if (before.length) {
        const address = new URL(url);
        if (proxy) proxy.close();
        proxy = await injecting_proxy(address.origin, before);
        address.port = String(proxy.port);
        url = address.href;
      }
      await session.call('POST', '/url', { url });
    },
    evaluate(fn, ...args) {
      return session.call('POST', '/execute/sync', { script: script_of(fn, args), args: [] });
    },
    keyboard: {
      press(key) {
        const value = key_codes[key] || key;
        return session.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [
          { type: 'keyDown', value }, { type: 'keyUp', value }] }] });
      },
    },
    async click(selector) {
      const found = await session.call('POST', '/element', { using: 'css selector', value: selector });
      await session.call('POST', `/element/${found[element_key]}/click`, {});
    },
    touchscreen: {
      tap(x, y) {
        return session.call('POST', '/actions', { actions: [{ type: 'pointer', id: 'finger',
          parameters: { pointerType: 'touch' }, actions: [
            { type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y) },
            { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }] });
      },
    },
    async screenshot({ path: file }) {
      const png = await session.call('GET', '/screenshot');
      fs.writeFileSync(file, Buffer.from(png, 'base64'));
    },
    close() {
      if (proxy) proxy.close();
    },
    // The window minimized and restored: the page hidden and shown.
    minimize: () => session.call('POST', '/window/minimize', {}),
    maximize: () => session.call('POST', '/window/maximize', {}),
  };
  return page;
}

// Starts WebKitWebDriver and a MiniBrowser session. Options: webgl (false:
// WebGL off), autoplay (false: sound only after a gesture). Resolves to a
// browser with newPage() (the session's one window) and close().
async function launch_webkit({ webgl = true, autoplay = true } = {}) {
  if (!process.env.DISPLAY) throw new Error('WebKit needs an X display (scripts/web test starts one)');
  const port = await free_port();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', 'ignore', 'pipe'] });
  let driver_log = '';
  driver.stderr.on('data', (chunk) => { driver_log += chunk; });
  const base = `http://127.0.0.1:${port}`;
  const end = Date.now() + 20000;
  for (;;) {
    try {
      await request(base, 'GET', '/status');
      break;
    } catch (error) {
      if (Date.now() > end || driver.exitCode !== null) {
        driver.kill();
        throw new Error(`WebKitWebDriver did not answer: ${driver_log}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const args = ['--automation', `--autoplay-policy=${autoplay ? 'allow' : 'deny'}`];
  if (!webgl) args.push('--enable-webgl=false');
  let id;
  try {
    // Capture mode runs the whole demo in one script: a long script timeout.
    ({ sessionId: id } = await request(base, 'POST', '/session', { capabilities: { alwaysMatch: {
      browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: mini_browser, args },
      timeouts: { script: 600000, pageLoad: 120000 } } } }));
  } catch (error) {
    driver.kill();
    throw error;
  }
  const session = { call: (method, route, body) => request(base, method, `/session/${id}${route}`, body) };
  const pages = [];
  return {
    // A page of its own (its scripts for new documents) in the session's one window.
    async newPage() {
      pages.push(make_page(session));
      return pages[pages.length - 1];
    },
    async close() {
      for (const page of pages) page.close();
      try {
        await request(base, 'DELETE', `/session/${id}`);
      } finally {
        driver.kill();
      }
    },
  };
}

module.exports = { launch_webkit };
