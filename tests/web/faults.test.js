// Faults a page meets on the way, in each browser (one launch per browser):
// a file that does not arrive (the server answers 404, drops the connection
// half-way, or ends the body short) leaves a sentence naming it, one error
// and no unhandled rejection, and a click fetches it again and the demo
// plays. The server here is a proxy in front of the test's own that spoils
// the first answer for demo.data (the music and the pictures) only. Audio
// interrupted (WebKit's 'interrupted' state, through a stand-in here: no
// engine here can be made to interrupt) shows a hint, and a click goes on.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const http = require('http');
const { browsers, browser_for, close_browsers, start_server, open_page, page_errors, wait_in_page } = require('./browser');

// A proxy to upstream that spoils its first answer for `name` as `how` says
// ('404', 'dropped' or 'short'); resolves to { url, close }.
function spoiling_proxy(upstream, name, how) {
  const target = new URL(upstream);
  let spoiled = false;
  const server = http.createServer((incoming, outgoing) => {
    const spoil = !spoiled && incoming.url.split('?')[0] === '/' + name;
    if (spoil && how === '404') {
      spoiled = true;
      outgoing.writeHead(404, { 'content-type': 'text/plain' });
      outgoing.end('not here');
      return;
    }
    const headers = { ...incoming.headers, host: target.host };
    if (spoil) delete headers['accept-encoding'];  // spoil the plain bytes
    const forward = http.request({ host: target.hostname, port: target.port, path: incoming.url,
      method: incoming.method, headers }, (answer) => {
      if (!spoil) {
        outgoing.writeHead(answer.statusCode, answer.headers);
        answer.pipe(outgoing);
        return;
      }
      spoiled = true;
      const out = { ...answer.headers };
      delete out['content-length'];  // chunked: a short body ends cleanly
      outgoing.writeHead(answer.statusCode, out);
      let sent = 0;
      answer.on('data', (chunk) => {
        if (sent > 100000) return;
        sent += chunk.length;
        outgoing.write(chunk);
        if (sent > 100000) {
          answer.destroy();
          if (how === 'dropped') outgoing.socket.destroy();
          else outgoing.end();
        }
      });
    });
    forward.on('error', () => { if (!outgoing.headersSent) outgoing.writeHead(502); outgoing.end(); });
    incoming.pipe(forward);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => { server.closeAllConnections(); server.close(); },
    }));
  });
}

// The page's first animation frame a second late, so that the spoiled
// answer (at once) comes while the page waits for it: a rejection there must
// be handled at once, not reported as unhandled.
function slow_first_frame() {
  const real = window.requestAnimationFrame.bind(window);
  let first = true;
  window.requestAnimationFrame = (callback) => {
    if (!first) return real(callback);
    first = false;
    return setTimeout(() => real(callback), 1000);
  };
}

let server;
test.before(async () => { server = await start_server(); });
test.after(async () => {
  await close_browsers();
  server.stop();
});

const screen_text = (page) => page.evaluate(() => {
  const box = document.getElementById('screen');
  return box.hidden ? '' : box.innerText;
});

for (const name of browsers) {
  const cases = [
    // [how demo.data is spoiled, what the sentence says of it]
    ['404', /demo\.data did not arrive \(HTTP 404\)/],
    // WebKit takes a chunked body cut off as ended (a short body to the
    // page) or waits on it for good (the page gives up after 15 s).
    ['dropped', /demo\.data did not arrive \((the connection failed|\d+ of its \d+ bytes came|nothing came for 15 s)\)/],
    ['short', /demo\.data did not arrive \(\d+ of its \d+ bytes came\)/],
  ];
  for (const [how, sentence] of cases) {
    test(`${name}: demo.data ${how} once: a sentence names it, and a click fetches it again and plays`, async () => {
      const proxy = await spoiling_proxy(server.url, 'demo.data', how);
      const browser = await browser_for(name);
      const { page, errors } = await open_page(browser, proxy.url, (p) => p.evaluateOnNewDocument(slow_first_frame));
      try {
        const outcome = await wait_in_page(page, () => window.demo_log.state === 'failed' ||
          (window.demo_log.state === 'playing' && window.demo_log.stops.length === 0 && 'played'), 60000,
        'the load to fail');
        if (outcome === 'played' && how === 'dropped') {
          // A browser may ask again by itself for a file whose connection dropped (WebKit does, now and then).
          console.log(`# ${name}: demo.data's dropped connection was asked again by the browser itself`);
          assert.deepStrictEqual(await page_errors(page, errors), []);
          return;
        }
        assert.match(await screen_text(page), sentence);
        assert.match(await screen_text(page), /try again/);
        await page.click('#screen');
        await wait_in_page(page, () => window.demo_log.state === 'playing', 60000, 'the demo to play');
        await wait_in_page(page, () => window.demo_log.frames.length > 10, 60000, 'frames');
        // One error, the page's own report of the file (the browser's console
        // may add its own line for the failed request).
        const found = (await page_errors(page, errors)).filter((text) => !/^Failed to load resource/.test(text));
        assert.strictEqual(found.length, 1, `errors: ${JSON.stringify(found)}`);
        assert.match(found[0], /^load: demo\.data: /);
      } finally {
        await page.close();
        proxy.close();
      }
    });
  }
}

// A stand-in for WebKit's 'interrupted' audio (a phone call): the audio
// context reports 'interrupted' when the test calls demo_interrupt(), and
// runs again on the page's next resume(). Set up before the page's script.
function interruptible_context() {
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(options) {
      super(options);
      this.interrupted = false;
      window.demo_interrupt = () => {
        this.interrupted = true;
        super.suspend().then(() => this.dispatchEvent(new Event('statechange')));
      };
    }
    get state() { return this.interrupted ? 'interrupted' : super.state; }
    resume() {
      const was = this.interrupted;
      this.interrupted = false;
      return super.resume().then(() => { if (was) this.dispatchEvent(new Event('statechange')); });
    }
  };
}

for (const name of browsers) {
  test(`${name}: audio interrupted (a phone call): a hint, and a click goes on`, async () => {
    const browser = await browser_for(name);
    const { page, errors } = await open_page(browser, server.url, (p) => p.evaluateOnNewDocument(interruptible_context));
    try {
      await wait_in_page(page, () => window.demo_log.state === 'playing', 60000, 'the demo to play');
      await wait_in_page(page, () => window.demo_log.frames.length > 10, 60000, 'frames');
      await page.evaluate(() => window.demo_interrupt());
      await wait_in_page(page, () => window.demo_log.state === 'interrupted', 10000, 'the interruption');
      assert.match(await screen_text(page), /to go on/);
      await page.click('#screen');
      await wait_in_page(page, () => window.demo_log.state === 'playing', 10000, 'the play to go on');
      const drawn = await page.evaluate(() => window.demo_log.frames.length);
      await wait_in_page(page, `window.demo_log.frames.length > ${drawn + 10}`, 60000, 'frames after it');
      assert.deepStrictEqual(await page.evaluate(() => window.demo_log.stops), []);
      assert.deepStrictEqual(await page_errors(page, errors), []);
    } finally {
      await page.close();
    }
  });
}

// Hides the page (another tab in front; WebKit: its window minimized, as
// MiniBrowser has one tab per window) and shows it again.
async function hide(name, browser, page) {
  if (name === 'webkit') return page.minimize();
  page.other_tab = await browser.newPage();
  await page.other_tab.bringToFront();
}
async function show(name, browser, page) {
  if (name === 'webkit') return page.maximize();
  await page.bringToFront();
  await page.other_tab.close();
}

for (const name of browsers) {
  test(`${name}: a tab hidden for 10 s and shown draws the music's moment at once`, async () => {
    const browser = await browser_for(name);
    const { page, errors } = await open_page(browser, server.url);
    try {
      await wait_in_page(page, () => {
        const frames = window.demo_log.frames;
        return frames.length > 10 && frames[frames.length - 1][0] > 2;
      }, 60000, 'two seconds of heard music');
      await hide(name, browser, page);
      await wait_in_page(page, () => document.visibilityState === 'hidden', 10000, 'the page hidden');
      const hidden_at = await page.evaluate(() => window.demo_log.frames.length);
      await new Promise((resolve) => setTimeout(resolve, 10000));
      await show(name, browser, page);
      await wait_in_page(page, () => document.visibilityState === 'visible', 10000, 'the page shown');
      await wait_in_page(page, `window.demo_log.frames.length > ${hidden_at + 30}`, 60000, 'frames after it');
      const frames = await page.evaluate(() => window.demo_log.frames);
      const before = frames[hidden_at - 1];
      // The first frame after the pause: the heard music 10 s on, and the
      // ticks run up to it, not catching up frame by frame (WebKit's worklet
      // posts its rows up to about 0.1 s late).
      const gap = frames.findIndex(([t], i) => i >= hidden_at && t - before[0] > 9);
      assert.ok(gap >= 0, 'no frame 10 s on');
      const lags = frames.slice(gap, gap + 30).map(([t, , ticked]) => t - ticked);
      console.log(`# ${name}: hidden at ${before[0].toFixed(2)} s, ${gap - hidden_at} frames while hidden, ` +
        `first 10 s on at ${frames[gap][0].toFixed(2)} s, the ticks behind it by at most ` +
        `${Math.max(...lags).toFixed(3)} s over the next 30 frames`);
      // Under load a browser may post the worklet's rows late for a moment
      // after the page comes back (Chromium: 0.6 s once): most frames must
      // be on time, none a second behind.
      const sorted = lags.slice().sort((a, b) => a - b);
      assert.ok(sorted[Math.floor(sorted.length / 2)] <= 0.25, `the picture behind the music by ${sorted}`);
      assert.ok(sorted[sorted.length - 1] <= 1, `the picture ${sorted[sorted.length - 1].toFixed(3)} s behind`);
      assert.deepStrictEqual(await page_errors(page, errors), []);
    } finally {
      await page.close();
    }
  });
}
