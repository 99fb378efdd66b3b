// Loading over a slow network, in headless Chromium (its DevTools protocol
// emulates the network; Firefox has no such control, so this runs in
// Chromium only): at 10 Mbit/s down and up with 40 ms of latency, the start
// screen shows how much has arrived within half a second of the page's first
// byte, the figure rises as the files come, the server sends them
// gzip-compressed, and the first frame comes within an order of magnitude of
// the 4 s aimed at. The half second counts from the page's first byte, not
// from the navigation's start: on a loaded machine the browser's and the
// server's own start-up come before it and are not the page's doing (both are
// printed). The server's gzip forms are made before the page opens, as a
// static host keeps them. Prints the times (a figure: the first frame's
// second depends on the page's size and on the machine's load).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const http = require('http');
const { browsers, launch_browser, start_server, wait_in_page } = require('./browser');

// Asks the server for a file with gzip accepted, so that its gzip form is made.
function warm(url) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: { 'accept-encoding': 'gzip' } }, (response) => {
      response.resume();
      response.on('end', resolve);
    }).on('error', reject);
  });
}

const shown_within_ms = 500;
const first_frame_within_ms = 40000;  // 4 s aimed at, an order of magnitude allowed

test('chromium: at 10 Mbit/s the start screen shows the progress at once, and the first frame follows',
  { skip: !browsers.includes('chromium') && 'Chromium is not among DEMO_WEB_BROWSERS' }, async () => {
    const server = await start_server();
    for (const name of ['', 'demo.js', 'demo.wasm', 'demo.data', 'music_decoder.wasm', 'music_worklet.js']) {
      await warm(server.url + name);
    }
    const browser = await launch_browser('chromium');
    try {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(String(error)));
      page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
      const encodings = {};
      page.on('response', (response) => {
        encodings[new URL(response.url()).pathname.slice(1)] = response.headers()['content-encoding'] || 'none';
      });
      // Every text the start screen shows, with its time since the page opened.
      await page.evaluateOnNewDocument(() => {
        window.shown = [];
        document.addEventListener('DOMContentLoaded', () => {
          const message = document.getElementById('message');
          const note = () => window.shown.push([performance.now(), message.textContent]);
          note();
          new MutationObserver(note).observe(message, { childList: true, characterData: true, subtree: true });
        });
      });
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
      await cdp.send('Network.emulateNetworkConditions',
        { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 });
      await page.goto(server.url, { waitUntil: 'domcontentloaded' });
      await wait_in_page(page, () => window.demo_log.first_frame_ms !== null, 120000, 'the first frame');
      const { shown, progress, loaded_ms, ready_ms, first_frame_ms, first_byte_ms } = await page.evaluate(() => ({
        shown: window.shown, ...window.demo_log,
        first_byte_ms: performance.getEntriesByType('navigation')[0].responseStart,
      }));

      const amounts = shown.map(([ms, text]) => {
        const match = /([\d.]+) of ([\d.]+) MB/.exec(text);
        return match && { ms, got: Number(match[1]), total: Number(match[2]) };
      }).filter(Boolean);
      assert.ok(amounts.length, `no amount shown; the screen said: ${JSON.stringify(shown.slice(0, 5))}`);
      const last = amounts[amounts.length - 1];
      const half = amounts.find((a) => a.got >= last.total / 2);
      console.log(`# at 10 Mbit/s, 40 ms: the page's first byte at ${(first_byte_ms / 1000).toFixed(2)} s, ` +
        `first amount shown at ${(amounts[0].ms / 1000).toFixed(2)} s ` +
        `(${amounts[0].got} of ${amounts[0].total} MB), half at ${half ? (half.ms / 1000).toFixed(2) : '-'} s, ` +
        `all ${last.got} MB at ${(last.ms / 1000).toFixed(2)} s, ` +
        `every file at ${(loaded_ms / 1000).toFixed(2)} s, runtime ready at ${(ready_ms / 1000).toFixed(2)} s, ` +
        `first frame at ${(first_frame_ms / 1000).toFixed(2)} s; ` +
        `${progress.length} progress updates; sent as: ${JSON.stringify(encodings)}`);

      assert.ok(amounts[0].ms - first_byte_ms <= shown_within_ms,
        `the first amount came ${(amounts[0].ms - first_byte_ms).toFixed(0)} ms after the page's first byte`);
      // Rising: within the first second already, and on to the whole.
      const first_second = new Set(amounts.filter((a) => a.ms - first_byte_ms <= 1000).map((a) => a.got));
      assert.ok(first_second.size >= 2, `the amount shown in the first second: ${[...first_second]}`);
      for (let i = 1; i < amounts.length; i++) assert.ok(amounts[i].got >= amounts[i - 1].got, 'the amount went back');
      assert.strictEqual(last.got, last.total, 'the last amount shown is the whole');
      for (const name of ['demo.wasm', 'demo.data', 'demo.js']) assert.strictEqual(encodings[name], 'gzip', name);
      assert.ok(first_frame_ms <= first_frame_within_ms, `the first frame came at ${first_frame_ms} ms`);
      assert.deepStrictEqual(errors, []);
    } finally {
      await browser.close();
      server.stop();
    }
  });
