// The page in headless Chromium, as a listener gets it: it starts without a
// gesture (the autoplay flag), shows the scenes in their order, each first
// drawn within half a second of its cut in the music being heard, plays the
// same samples as the native decode, ends by itself at the music's end, and
// stops on Q, q, Escape, leaving full screen and a tap, with a play-again
// screen that a key or a click starts again. No console error anywhere.
// Also prints the frame rate per scene (a figure, not a check).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const path = require('path');
const { root, launch_browser, start_server, open_page, wait_in_page, out_dir } = require('./browser');

const play_order = [1, 2, 3, 4, 7, 6, 5, 9, 8, 10];
const cut_orders = [2, 4, 6, 8, 10, 12, 14, 16, 17];  // the orders whose row 0 cuts to the next scene
const step_seconds = 882 / 44100;
const late_limit = 0.5;

let server;
test.before(async () => { server = await start_server(); });
test.after(() => server.stop());

async function with_page(url, body, gl, extra_args) {
  const browser = await launch_browser(gl, extra_args);
  try {
    const { page, errors } = await open_page(browser, url);
    await body(page);
    assert.deepStrictEqual(errors, [], 'console errors');
  } finally {
    await browser.close();
  }
}

const state = (page) => page.evaluate(() => window.demo_log.state);
const heard = (page) => page.evaluate(() => {
  const frames = window.demo_log.frames;
  return frames.length ? frames[frames.length - 1][0] : 0;
});
const screen_text = (page) => page.evaluate(() => (document.getElementById('screen').hidden ? '' : document.getElementById('screen').innerText));

// Waits until the demo plays and the listener has heard more than a second.
async function playing_a_second(page) {
  await wait_in_page(page, () => window.demo_log.state === 'playing', 60000, 'the demo to play');
  await wait_in_page(page, () => {
    const frames = window.demo_log.frames;
    return frames.length > 1 && frames[frames.length - 1][0] > 1;
  }, 30000, 'a second of heard music');
}

async function stopped_by(page, reason, count) {
  await wait_in_page(page, () => window.demo_log.state === 'stopped', 10000, `the stop (${reason})`);
  assert.deepStrictEqual(await page.evaluate(() => window.demo_log.stops), [...(count.stops), reason]);
  count.stops.push(reason);
  assert.match(await screen_text(page), /play again/);
}

test('the whole demo plays by itself, in order, on time, with the native samples', async () => {
  await with_page(server.url + '?keep_audio=10', async (page) => {
    // No click, no key: the autoplay flag lets it start on its own.
    await wait_in_page(page, () => window.demo_log.state === 'playing', 60000, 'the demo to start');
    // A look at the page during play (scene 3, the cards, 3 s in), kept in build/web-test/.
    await wait_in_page(page, () => window.demo_log.frames.some(([t, scene]) => scene === 3 && t > 34), 60000, 'scene 3');
    await page.screenshot({ path: path.join(out_dir, 'playing.png') });
    await wait_in_page(page, () => window.demo_log.state !== 'playing', 240000, 'the end of the music');
    const log = await page.evaluate(() => window.demo_log);
    assert.strictEqual(log.state, 'stopped');
    assert.deepStrictEqual(log.stops, ['end']);
    assert.match(await screen_text(page), /play again/);

    // The heard clock only moves forward and reaches the end (order 18, row 38: 142.8 s).
    const times = log.frames.map(([t]) => t);
    for (let i = 1; i < times.length; i++) assert.ok(times[i] >= times[i - 1], `heard time went back at frame ${i}`);
    assert.ok(times[times.length - 1] > 142, `last frame heard at ${times[times.length - 1]} s`);

    // Scenes in order, each first drawn within half a second of its cut.
    const firsts = [];
    for (const [t, scene] of log.frames) {
      if (!firsts.length || firsts[firsts.length - 1].scene !== scene) firsts.push({ scene, t });
    }
    assert.deepStrictEqual(firsts.map((f) => f.scene), play_order);
    const cut_seconds = cut_orders.map((order) => {
      const mark = log.marks.find(([, o, row]) => o === order && row === 0);
      assert.ok(mark, `no step reached order ${order}, row 0`);
      return mark[0] * step_seconds;
    });
    const lates = cut_orders.map((order, i) => ({ scene: firsts[i + 1].scene, cut: cut_seconds[i], late: firsts[i + 1].t - cut_seconds[i] }));
    for (const { scene, cut, late } of lates) console.log(`# scene ${scene}: cut at ${cut.toFixed(2)} s, first drawn ${late.toFixed(3)} s later`);

    // Figure: frames per second of heard music, per scene.
    const spans = {};
    for (let i = 0; i < firsts.length; i++) {
      const end = i + 1 < firsts.length ? firsts[i + 1].t : times[times.length - 1];
      const frames = log.frames.filter(([t, s]) => s === firsts[i].scene && t >= firsts[i].t && t < end).length;
      spans[firsts[i].scene] = (frames / (end - firsts[i].t)).toFixed(1);
    }
    console.log('# fps per scene: ' + play_order.map((s) => `${s}: ${spans[s]}`).join(', '));
    for (const { scene, cut, late } of lates) {
      assert.ok(late >= 0 && late <= late_limit, `scene ${scene} first drawn ${late.toFixed(3)} s after its cut at ${cut.toFixed(2)} s`);
    }

    // The same samples as the native decode, for the first 10 s.
    const native = execFileSync(path.join(root, 'build/tests/web_native_decode'),
      [path.join(root, 'data/music.it'), '10'], { maxBuffer: 1 << 24 });
    assert.strictEqual(native.length, 441000 * 8);
    assert.strictEqual(log.audio_hash, crypto.createHash('sha256').update(native).digest('hex'));
  });
});

test('keys, leaving full screen and a tap stop it; a key or a click plays it again', async () => {
  await with_page(server.url, async (page) => {
    const count = { stops: [] };
    await playing_a_second(page);
    await page.keyboard.press('Escape');
    await stopped_by(page, 'key', count);
    for (const key of ['q', 'Q']) {
      await page.keyboard.press(key);  // a key on the play-again screen starts it again
      await playing_a_second(page);
      await page.keyboard.press(key);
      await stopped_by(page, 'key', count);
    }

    // A click is a gesture: the page asks for full screen, and leaving it stops the demo.
    await page.click('#screen');
    await playing_a_second(page);
    await wait_in_page(page, () => document.fullscreenElement !== null, 10000, 'full screen');
    await page.evaluate(() => document.exitFullscreen());
    await stopped_by(page, 'full screen left', count);

    await page.click('#screen');
    await playing_a_second(page);
    await page.touchscreen.tap(400, 300);
    await stopped_by(page, 'tap', count);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.strictEqual(await state(page), 'stopped', 'the tap that stopped it started it again');
    assert.ok((await heard(page)) > 1);
  });
});

test('a browser without WebGL gets a sentence saying so', async () => {
  await with_page(server.url, async (page) => {
    await wait_in_page(page, () => window.demo_log.state === 'failed', 30000, 'the page to give up');
    assert.match(await screen_text(page), /needs WebGL/);
  }, 'swiftshader', ['--disable-webgl']);
});

test('where sound needs a gesture, the start screen waits for a key', async () => {
  // Chromium lets an automated page start sound whatever the autoplay flag
  // says; an audio context that stays suspended until resume() (which the
  // page calls on a gesture) stands in for a browser that needs one.
  const browser = await launch_browser();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.evaluateOnNewDocument(() => {
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        get state() { return this.resumed ? super.state : 'suspended'; }
        resume() { this.resumed = true; return super.resume(); }
      };
    });
    await page.goto(server.url);
    await wait_in_page(page, () => window.demo_log.state === 'waiting', 30000, 'the start screen');
    assert.match(await screen_text(page), /click or press a key/);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.strictEqual(await state(page), 'waiting');
    await page.keyboard.press('Enter');
    await playing_a_second(page);
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});
