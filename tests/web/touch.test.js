// The page on a phone, with Chromium's device emulation (touch, a coarse
// pointer, device scale 3; Firefox and WebKit here have no such emulation,
// so this runs in Chromium only): in portrait, in landscape and on the
// smallest screen (320x568), the start screen asks for a tap and its panel
// fits the screen, a tap starts the demo, which then takes no pinch zoom or
// scrolling (touch-action none) and draws; a tap stops it. Screenshots of the
// start screen and of the play go to build/web-test/ (phone_*.png).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { browsers, launch_browser, start_server, open_page, page_errors, screenshot, wait_in_page, out_dir } =
  require('./browser');

// Sound only after a gesture, as on a phone: the audio context's resume()
// settles only after the user's first touch (Chromium lets an automated page
// start sound whatever its autoplay flag says).
function sound_after_a_touch() {
  delete Navigator.prototype.getAutoplayPolicy;
  let touched = false;
  window.addEventListener('touchstart', (event) => { touched = touched || event.isTrusted; }, true);
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    get state() { return touched ? super.state : 'suspended'; }
    resume() { return touched ? super.resume() : new Promise(() => {}); }
  };
}

const phone_agent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/156.0.0.0 Mobile Safari/537.36';

let server;
test.before(async () => { server = await start_server(); });
test.after(() => server.stop());

const screens = [
  // [name, css width, css height]
  ['portrait', 390, 844],
  ['landscape', 844, 390],
  ['smallest', 320, 568],
];

test('chromium: on a phone the page asks for a tap, fits, takes no zoom while it plays, and a tap stops it',
  { skip: !browsers.includes('chromium') && 'Chromium is not among DEMO_WEB_BROWSERS' }, async () => {
    const browser = await launch_browser('chromium');
    try {
      for (const [what, width, height] of screens) {
        const { page, errors } = await open_page(browser, server.url, async (p) => {
          await p.emulate({ viewport: { width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
            isLandscape: width > height }, userAgent: phone_agent });
          await p.evaluateOnNewDocument(sound_after_a_touch);
        });
        try {
          await wait_in_page(page, () => window.demo_log.state === 'waiting', 60000, `the start screen (${what})`);
          const panel = await page.evaluate(() => {
            const box = document.getElementById('plate').getBoundingClientRect();
            return { text: document.getElementById('screen').innerText, left: box.left, top: box.top,
              right: box.right, bottom: box.bottom, width: window.innerWidth, height: window.innerHeight };
          });
          await screenshot(page, path.join(out_dir, `phone_${what}_start.png`));
          assert.match(panel.text, /\btap\b/, `${what}: the hint`);
          assert.doesNotMatch(panel.text, /click|key/, `${what}: the hint`);
          assert.ok(panel.left >= 0 && panel.top >= 0 && panel.right <= panel.width && panel.bottom <= panel.height,
            `${what}: the panel ${JSON.stringify(panel)} overflows`);

          await page.touchscreen.tap(width / 2, height / 2);
          await wait_in_page(page, () => window.demo_log.state === 'playing', 30000, `the play (${what})`);
          await wait_in_page(page, () => window.demo_log.frames.length > 20, 60000, `frames (${what})`);
          const action = await page.evaluate(() => [document.documentElement, document.body,
            document.getElementById('canvas')].map((element) => getComputedStyle(element).touchAction));
          assert.deepStrictEqual(action, ['none', 'none', 'none'], `${what}: touch-action while it plays`);
          await screenshot(page, path.join(out_dir, `phone_${what}_playing.png`));
          await page.touchscreen.tap(width / 2, height / 2);
          await wait_in_page(page, () => window.demo_log.state === 'stopped', 10000, `the stop (${what})`);
          const stopped = await page.evaluate(() => [getComputedStyle(document.documentElement).touchAction,
            document.getElementById('screen').innerText]);
          assert.strictEqual(stopped[0], 'auto', `${what}: touch-action after the play`);
          assert.match(stopped[1], /tap to play again/);
          assert.deepStrictEqual(await page_errors(page, errors), []);
        } finally {
          await page.close();
        }
      }
    } finally {
      await browser.close();
    }
  });
