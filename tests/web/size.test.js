// The size frames are drawn at: the choice's rules (src/web/page/size_choice.js,
// run here in node) on a table of cases, and the page's use of them with a
// stand-in frame clock in each browser: frames that hold 60 per second keep
// the shown size, slower ones drop to 640x480; ?size forces a size.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { root, browsers, launch_browser, start_server, open_page, wait_in_page } = require('./browser');
const { shown_size, requested_size, size_verdict } = require(path.join(root, 'src/web/page/size_choice.js'));

const repeat = (count, ms) => new Array(count).fill(ms);

test('the size rules', () => {
  const shown = [
    // [css width, css height, pixel ratio, expected]
    [800, 600, 1, [800, 600]],
    [1920, 1080, 1, [1440, 1080]],
    [2560, 1440, 1, [1440, 1080]],
    [1280, 800, 1, [1064, 798]],
    [1280, 720, 1.5, [1440, 1080]],
    [640, 480, 1, [640, 480]],
    [400, 300, 2, [800, 600]],
    [320, 240, 1, [640, 480]],
    [0, 0, 1, [640, 480]],
  ];
  for (const [width, height, ratio, expected] of shown) {
    assert.deepStrictEqual(shown_size(width, height, ratio), expected, `shown ${width}x${height} at ${ratio}`);
  }
  const requested = [
    ['640x480', [640, 480]], ['1280x960', [1280, 960]], ['1440x1080', [1440, 1080]],
    ['1280x720', null], ['320x240', null], ['1280x960x', null], ['big', null], [null, null],
  ];
  for (const [text, expected] of requested) assert.deepStrictEqual(requested_size(text), expected, `?size=${text}`);

  const verdicts = [
    // [what, intervals, expected]
    ['60 per second', repeat(120, 1000 / 60), 'large'],
    ['144 per second', repeat(120, 1000 / 144), 'large'],
    ['60 per second after a slow start', [...repeat(30, 200), ...repeat(90, 1000 / 60)], 'large'],
    ['60 per second with a few misses', [...repeat(30, 17), ...repeat(82, 1000 / 60), ...repeat(8, 33)], 'large'],
    ['too early to tell', repeat(100, 1000 / 60), null],
    ['30 per second', repeat(120, 1000 / 30), 'small'],
    ['20 per second, said early', repeat(40, 50), 'small'],
    ['60 per second with a tenth and one missed',
      [...repeat(30, 17), ...repeat(80, 1000 / 60), ...repeat(10, 33)], 'small'],
  ];
  for (const [what, intervals, expected] of verdicts) assert.strictEqual(size_verdict(intervals), expected, what);
});

// A stand-in for the animation frames' clock: requestAnimationFrame calls
// back with times step_ms apart, whatever the renderer's real speed.
function frame_clock(step_ms) {
  return (page) => page.evaluateOnNewDocument((step) => {
    const real = window.requestAnimationFrame.bind(window);
    let time = 1000;
    window.requestAnimationFrame = (callback) => real(() => {
      time += step;
      callback(time);
    });
  }, step_ms);
}

let server;
test.before(async () => { server = await start_server(); });
test.after(() => server.stop());

for (const name of browsers) {
  const cases = [
    // [what, query, frame clock's step, expected choice, expected size]
    ['frames at 60 per second keep the shown size', '', 1000 / 60, 'large', [1024, 768]],
    ['frames at 20 per second drop to 640x480', '', 50, 'small', [640, 480]],
    ['?size forces a size whatever the frames', '?size=800x600', 50, 'forced', [800, 600]],
  ];
  for (const [what, query, step, choice, size] of cases) {
    test(`${name}: ${what}`, async () => {
      const browser = await launch_browser(name);
      try {
        const { page, errors } = await open_page(browser, server.url + query, async (p) => {
          await p.setViewport({ width: 1024, height: 768 });
          await frame_clock(step)(p);
        });
        await wait_in_page(page, () => window.demo_log.state === 'playing', 60000, 'the demo to play');
        const started = await page.evaluate(() => window.demo_log.size);
        await wait_in_page(page, () => window.demo_log.size.choice !== 'measuring', 120000, 'the size to be chosen');
        // A few more frames at the chosen size.
        const drawn = await page.evaluate(() => window.demo_log.frames.length);
        await wait_in_page(page, `window.demo_log.frames.length > ${drawn + 10}`, 60000, 'more frames');
        const chosen = await page.evaluate(() => {
          const canvas = document.getElementById('canvas');
          return { ...window.demo_log.size, canvas: [canvas.width, canvas.height] };
        });
        console.log(`# ${name}, ${what}: started at ${started.width}x${started.height} (${started.choice}), ` +
          `chose ${chosen.width}x${chosen.height} (${chosen.choice})`);
        assert.strictEqual(chosen.choice, choice);
        assert.deepStrictEqual([chosen.width, chosen.height], size);
        assert.deepStrictEqual(chosen.canvas, size, 'the canvas drawn at');
        assert.deepStrictEqual(errors, []);
      } finally {
        await browser.close();
      }
    });
  }
}
