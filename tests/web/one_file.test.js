// The page in one file (build-web/prism-weather.html) opened from disk
// (file://, no server) in each browser: it fetches nothing, starts its audio
// worklet from a data: URL, plays (more than a second of heard music, frames
// drawn) and reports no error. Prints its size, plain and gzip -9.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const zlib = require('zlib');
const { root, browsers, launch_browser, open_page, page_errors, screenshot, wait_in_page, out_dir } =
  require('./browser');

const page_file = path.join(process.env.DEMO_WEB_DIR || path.join(root, 'build-web'), 'prism-weather.html');

test('the page in one file: its size', () => {
  const bytes = fs.readFileSync(page_file);
  console.log(`# prism-weather.html: ${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} gzip -9`);
  assert.ok(bytes.length > 0);
});

for (const name of browsers) {
  test(`${name}: the page in one file plays from disk`, async () => {
    const browser = await launch_browser(name);
    try {
      const { page, errors } = await open_page(browser, pathToFileURL(page_file).href);
      await wait_in_page(page, () => window.demo_log.state === 'playing' || window.demo_log.state === 'failed',
        60000, 'the demo to play');
      await wait_in_page(page, () => {
        const frames = window.demo_log.frames;
        return window.demo_log.state !== 'playing' || (frames.length > 30 && frames[frames.length - 1][0] > 1);
      }, 60000, 'a second of heard music');
      const log = await page.evaluate(() => ({ state: window.demo_log.state, location: location.href }));
      await screenshot(page, path.join(out_dir, `one_file_${name}.png`));
      assert.strictEqual(log.state, 'playing');
      assert.match(log.location, /^file:/);
      assert.deepStrictEqual(await page_errors(page, errors), []);
    } finally {
      await browser.close();
    }
  });
}
