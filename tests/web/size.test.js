// The size frames are drawn at: the choice's rules (src/web/page/size_choice.js,
// run here in node) on a table of cases and on a stand-in frame clock, and
// the page's use of them with a stand-in frame clock in each browser (one
// launch per browser): frames that hold 60 per second step up to the shown
// size, slower ones stay at 640x480; ?size forces a size; a resize during
// the warm-up starts it again for the new shown size.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { root, browsers, browser_for, close_browsers, start_server, open_page, page_errors, wait_in_page } =
  require('./browser');
const { shown_size, requested_size, size_verdict, warm_up_start, warm_up_frame } =
  require(path.join(root, 'src/web/page/size_choice.js'));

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
    ['60 per second', repeat(60, 1000 / 60), 'holds'],
    ['144 per second', repeat(60, 1000 / 144), 'holds'],
    ['60 per second after a slow start', [...repeat(5, 60), ...repeat(45, 1000 / 60)], 'holds'],
    ['60 per second with a few misses', [...repeat(5, 17), ...repeat(41, 1000 / 60), ...repeat(4, 33)], 'holds'],
    ['too early to tell', repeat(40, 1000 / 60), null],
    ['30 per second', repeat(60, 1000 / 30), 'slow'],
    ['20 per second, said early', repeat(15, 50), 'slow'],
    ['60 per second with one miss too many', [...repeat(5, 17), ...repeat(40, 1000 / 60), ...repeat(5, 33)], 'slow'],
    ['2 per second: a second is enough', repeat(3, 500), 'slow'],
    ['one slow first frame, then 60 per second', [400, ...repeat(49, 1000 / 60)], 'holds'],
  ];
  for (const [what, intervals, expected] of verdicts) assert.strictEqual(size_verdict(intervals), expected, what);
});

// The warm-up on a stand-in frame clock: each size drawn at takes the frame
// time given for it. It must end at the largest size that holds, step up
// only from sizes that hold, and spend no more than a second at a size that
// does not (640x480 aside, below which there is nothing).
test('the warm-up steps up while frames hold and never stays a second at a size that does not', () => {
  const at_60 = 1000 / 60;
  const cases = [
    // [what, shown size, frame ms by width (missing: 60 per second), expected {size, done}]
    ['60 per second everywhere', [1440, 1080], {}, [1440, 1080], 'large'],
    ['60 per second up to 1024x768', [1440, 1080], { 1280: 30, 1440: 40 }, [1024, 768], 'small'],
    ['the phone of the report: 1.7 per second above 640x480', [1168, 876],
      { 800: 590, 1024: 590, 1168: 590 }, [640, 480], 'small'],
    ['not even 640x480 holds', [1440, 1080], { 640: 50, 800: 70, 1024: 90, 1280: 110, 1440: 130 },
      [640, 480], 'small'],
    ['a shown size between the steps', [1064, 798], {}, [1064, 798], 'large'],
    ['all but the shown size', [1064, 798], { 1064: 25 }, [1024, 768], 'small'],
  ];
  for (const [what, shown, slow, expected, done] of cases) {
    const frame_ms = (size) => slow[size[0]] || at_60;
    const warm = warm_up_start(shown);
    const spent = new Map();  // width -> ms drawn at it
    let time = 0, size = warm.ladder[0], result;
    for (let frame = 0; frame < 10000; frame++) {
      time += frame_ms(size);
      spent.set(size[0], (spent.get(size[0]) || 0) + frame_ms(size));
      result = warm_up_frame(warm, time);
      size = result.size;
      if (result.done) break;
    }
    assert.deepStrictEqual([result.size, result.done], [expected, done], what);
    for (const [width, ms] of spent) {
      if (width === 640 || !slow[width]) continue;
      assert.ok(ms <= 1000 + slow[width], `${what}: ${ms} ms drawn at width ${width}, which does not hold`);
    }
  }
});

// A stand-in for the animation frames' clock: requestAnimationFrame calls
// back with times apart by the milliseconds the address's #frame_ms=N says,
// whatever the renderer's real speed.
function frame_clock() {
  const real = window.requestAnimationFrame.bind(window);
  const step = Number(new URLSearchParams(location.hash.slice(1)).get('frame_ms'));
  let time = 1000;
  window.requestAnimationFrame = (callback) => real(() => {
    time += step;
    callback(time);
  });
}

let server;
test.before(async () => { server = await start_server(); });
test.after(async () => {
  await close_browsers();
  server.stop();
});

for (const name of browsers) {
  const cases = [
    // [what, query, frame clock's step, expected choice, expected size, viewport resized to once playing]
    ['frames at 60 per second keep the shown size', '?case=60', 1000 / 60, 'large', [1024, 768]],
    ['frames at 20 per second drop to 640x480', '?case=20', 50, 'small', [640, 480]],
    ['?size forces a size whatever the frames', '?size=800x600', 50, 'forced', [800, 600]],
    ['a resize during the warm-up starts it again at the new shown size', '?case=resize', 1000 / 60, 'large',
      [800, 600], { width: 800, height: 600 }],
  ];
  for (const [what, query, step, choice, size, resized] of cases) {
    test(`${name}: ${what}`, async () => {
      const browser = await browser_for(name);
      const { page, errors } = await open_page(browser, `${server.url}${query}#frame_ms=${step}`, async (p) => {
        await p.setViewport({ width: 1024, height: 768 });
        await p.evaluateOnNewDocument(frame_clock);
      });
      try {
        await wait_in_page(page, () => window.demo_log.state === 'playing', 60000, 'the demo to play');
        const started = await page.evaluate(() => window.demo_log.size);
        if (resized) {
          assert.strictEqual(started.choice, 'measuring', 'no warm-up to resize in');
          await page.setViewport(resized);
        }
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
        assert.deepStrictEqual(await page_errors(page, errors), []);
      } finally {
        await page.close();
      }
    });
  }
}
