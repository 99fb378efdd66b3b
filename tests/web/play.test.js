// The page in each browser (browser.js), as a listener gets it: it starts
// without a gesture where sound may start, shows the scenes in their order,
// each first drawn within half a second of its cut in the music being heard,
// plays the same samples as the native decode, ends by itself at the music's
// end, and stops on Q, q, Escape, leaving full screen and a tap, with a
// play-again screen that a click or a key other than those starts again (the
// tap: not in WebKit, whose driver has no touch); where sound needs a
// gesture, or the audio context starts a moment after it is made, the start
// screen follows; the module that jumps and loops gives the desktop's rows
// and scenes. No error anywhere (the console's, where the driver gives it,
// and the page's own list in every engine). Also prints the frame rate per
// scene and the frame size chosen (figures, not checks).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { root, browsers, launch_browser, start_server, open_page, page_errors, screenshot, wait_in_page, out_dir } =
  require('./browser');

const play_order = [1, 2, 3, 4, 7, 6, 5, 9, 8, 10];
const cut_orders = [2, 4, 6, 8, 10, 12, 14, 16, 17];  // the orders whose row 0 cuts to the next scene
const step_seconds = 882 / 44100;
const late_limit = 0.5;

// The served folder: a copy of build-web/ (the server refuses links that
// lead out of its folder), with the module that
// jumps and loops beside it (written by web_jumping_module, which prints
// what the desktop's timeline gives on it).
let server, jumps;
test.before(async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-site-'));
  const built = process.env.DEMO_WEB_DIR || path.join(root, 'build-web');
  fs.cpSync(built, folder, { recursive: true });
  jumps = JSON.parse(execFileSync(path.join(root, 'build/tests/web_jumping_module'), [path.join(folder, 'jumps.it')]));
  server = await start_server(folder);
  server.folder = folder;
});
test.after(() => {
  server.stop();
  fs.rmSync(server.folder, { recursive: true, force: true });
});

async function with_page(name, url, body, options = {}, before_load = undefined) {
  const browser = await launch_browser(name, options);
  try {
    const { page, errors } = await open_page(browser, url, before_load);
    await body(page);
    assert.deepStrictEqual(await page_errors(page, errors), [], 'errors');
  } finally {
    await browser.close();
  }
}

const state = (page) => page.evaluate(() => window.demo_log.state);
const heard = (page) => page.evaluate(() => {
  const frames = window.demo_log.frames;
  return frames.length ? frames[frames.length - 1][0] : 0;
});
const screen_text = (page) => page.evaluate(() => {
  const box = document.getElementById('screen');
  return box.hidden ? '' : box.innerText;
});

// Runs in the page before its script: reports each change of the demo's
// state, with the screen's text, on the console ("demo state: waiting |
// click or press a key") and in window.demo_states (for WebKit, whose driver
// has no console and where reading it is no gesture).
function report_states() {
  let last = null;
  window.demo_states = [];
  setInterval(() => {
    if (!window.demo_log) return;
    const box = document.getElementById('screen');
    const now = `${window.demo_log.state} | ${box && !box.hidden ? box.innerText : ''}`;
    if (now === last) return;
    console.log(`demo state: ${(last = now)}`);
    window.demo_states.push([window.demo_log.state, box && !box.hidden ? box.innerText : '']);
  }, 20);
}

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

for (const name of browsers) {
  test(`${name}: the whole demo plays by itself, in order, on time, with the native samples`, async () => {
    await with_page(name, server.url + '?keep_audio=10', async (page) => {
      // No click, no key: sound may start here without a gesture (Chromium's
      // flag, Firefox's preference; Firefox makes its audio context suspended
      // and starts it a moment later).
      await wait_in_page(page, () => window.demo_log.state === 'playing', 60000, 'the demo to start');
      // A look at the page during play (scene 3, the cards, 3 s in), kept in build/web-test/.
      await wait_in_page(page, () => window.demo_log.frames.some(([t, scene]) => scene === 3 && t > 34), 60000,
        'scene 3');
      await screenshot(page, path.join(out_dir, `playing_${name}.png`));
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
      const lates = cut_orders.map((order, i) =>
        ({ scene: firsts[i + 1].scene, cut: cut_seconds[i], late: firsts[i + 1].t - cut_seconds[i] }));
      for (const { scene, cut, late } of lates) {
        console.log(`# ${name} scene ${scene}: cut at ${cut.toFixed(2)} s, first drawn ${late.toFixed(3)} s later`);
      }

      // Figures: the size frames were drawn at, frames per second of heard music per scene.
      const spans = {};
      for (let i = 0; i < firsts.length; i++) {
        const end = i + 1 < firsts.length ? firsts[i + 1].t : times[times.length - 1];
        const frames = log.frames.filter(([t, s]) => s === firsts[i].scene && t >= firsts[i].t && t < end).length;
        spans[firsts[i].scene] = (frames / (end - firsts[i].t)).toFixed(1);
      }
      console.log(`# ${name} size ${log.size.width}x${log.size.height} (${log.size.choice}); fps per scene: ` +
        play_order.map((s) => `${s}: ${spans[s]}`).join(', '));
      for (const { scene, cut, late } of lates) {
        assert.ok(late >= 0 && late <= late_limit,
          `scene ${scene} first drawn ${late.toFixed(3)} s after its cut at ${cut.toFixed(2)} s`);
      }

      // The same samples as the native decode, for the first 10 s.
      const native = execFileSync(path.join(root, 'build/tests/web_native_decode'),
        [path.join(root, 'data/music.it'), '10'], { maxBuffer: 1 << 24 });
      assert.strictEqual(native.length, 441000 * 8);
      assert.strictEqual(log.audio_hash, crypto.createHash('sha256').update(native).digest('hex'));
    });
  });

  test(`${name}: keys, leaving full screen and a tap stop it; a start key or a click plays it again`, async () => {
    await with_page(name, server.url, async (page) => {
      const count = { stops: [] };
      await playing_a_second(page);
      await page.keyboard.press('Escape');
      await stopped_by(page, 'key', count);
      for (const key of ['q', 'Q']) {
        // The stop keys on the play-again screen start nothing; another key starts it again.
        for (const stop_key of ['Escape', 'q', 'Q']) await page.keyboard.press(stop_key);
        await new Promise((resolve) => setTimeout(resolve, 500));
        assert.strictEqual(await state(page), 'stopped', 'a stop key on the play-again screen started it');
        await page.keyboard.press('Enter');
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

      if (name === 'webkit') {
        console.log('# webkit: no tap: WebKitGTK\'s WebDriver delivers a touch pointer as mouse events ' +
          '(no touchstart), and a desktop WebKit has no touch screen to emulate');
        return;
      }
      await page.click('#screen');
      await playing_a_second(page);
      await page.touchscreen.tap(400, 300);
      await stopped_by(page, 'tap', count);
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.strictEqual(await state(page), 'stopped', 'the tap that stopped it started it again');
      assert.ok((await heard(page)) > 1);
    });
  });

  test(`${name}: a browser without WebGL gets a sentence saying so`, async () => {
    await with_page(name, server.url, async (page) => {
      await wait_in_page(page, () => window.demo_log.state === 'failed', 30000, 'the page to give up');
      assert.match(await screen_text(page), /needs WebGL/);
    }, { webgl: false });
  });

  // Stand-ins for the audio context, set up before the page's script runs.
  // 'late': made suspended, running once resume() settles 50 ms later (as
  // Firefox does); the page must start by itself. 'gesture': suspended, and
  // resume() never settles before the user's first key, click or tap on the
  // page (as a browser that needs a gesture; counted by the stand-in itself,
  // as Chromium may report the page active before any); the page must wait
  // for a key. Both hide
  // navigator.getAutoplayPolicy, so the page asks the context. In Firefox the
  // real policy stands for a gesture too (media.autoplay.default blocked;
  // Chromium has no such setting that an automated page obeys). Until the
  // key, the test reads the page's state from its console and never through
  // puppeteer's evaluate, which acts as a user's gesture (WebDriver BiDi's
  // userActivation, the DevTools protocol's userGesture): in Firefox one
  // evaluate turns the policy to allowed.
  const context_cases = [
    { what: 'where the audio context starts a moment after it is made, the demo starts by itself',
      stand_in: 'late', expect: 'playing' },
    { what: 'where sound needs a gesture, the start screen waits for a key', stand_in: 'gesture', expect: 'waiting' },
  ];
  if (name === 'firefox' || name === 'webkit') {
    context_cases.push({ what: 'where the autoplay policy blocks sound, the start screen waits for a key',
      autoplay: false, expect: 'waiting' });
  }
  for (const { what, stand_in, autoplay, expect } of context_cases) {
    test(`${name}: ${what}`, async () => {
      const before_load = stand_in && ((page) => page.evaluateOnNewDocument((kind) => {
        delete Navigator.prototype.getAutoplayPolicy;
        let gestured = false;
        for (const type of ['keydown', 'mousedown', 'touchstart']) {
          window.addEventListener(type, (event) => { gestured = gestured || event.isTrusted; }, true);
        }
        const Real = window.AudioContext;
        window.AudioContext = class extends Real {
          constructor(options) {
            super(options);
            this.allowed = false;
          }
          get state() { return this.allowed ? super.state : 'suspended'; }
          resume() {
            if (kind === 'gesture' && !gestured) return new Promise(() => {});
            return new Promise((resolve) => setTimeout(resolve, kind === 'late' ? 50 : 0))
              .then(() => super.resume()).then(() => {
                this.allowed = true;
                this.dispatchEvent(new Event('statechange'));
              });
          }
        };
      }, stand_in));
      const shown = [];  // [state, the screen's text] per change the page's console reported
      const watched = async (page) => {
        page.on('console', (message) => {
          const match = /^demo state: (\w+) \| (.*)$/s.exec(message.text());
          if (match) shown.push([match[1], match[2]]);
        });
        await page.evaluateOnNewDocument(report_states);
        if (before_load) await before_load(page);
      };
      await with_page(name, server.url, async (page) => {
        if (expect === 'playing') {
          await playing_a_second(page);
          return;
        }
        // WebKit: the states from the page (a script run by WebDriver is no gesture there).
        const read_states = async () => {
          if (name === 'webkit') shown.splice(0, shown.length, ...(await page.evaluate(() => window.demo_states)));
        };
        for (const end = Date.now() + 60000; ; await new Promise((resolve) => setTimeout(resolve, 100))) {
          await read_states();
          if (shown.some(([state]) => state === 'waiting')) break;
          if (Date.now() > end) throw new Error('timed out after 60 s waiting for the start screen');
        }
        await new Promise((resolve) => setTimeout(resolve, 1000));
        await read_states();
        // The start screen and nothing since (loading's progress comes before it).
        assert.deepStrictEqual(shown.map(([state]) => state).filter((state) => state !== 'loading'), ['waiting']);
        assert.match(shown[shown.length - 1][1], /click or press a key/);
        await page.keyboard.press('Enter');
        await playing_a_second(page);
      }, { autoplay: autoplay !== false }, watched);
    });
  }

  test(`${name}: the module that jumps and loops gives the desktop's rows and scenes`, async () => {
    await with_page(name, server.url + '?music=jumps.it', async (page) => {
      await wait_in_page(page, () => window.demo_log.state === 'stopped', 60000, 'the end of the module');
      const log = await page.evaluate(() => window.demo_log);
      assert.deepStrictEqual(log.stops, ['end']);
      // Rows up to the timeline's end (18, 38); the play stops there, so
      // whether later rows reach the page depends on timing.
      const end = jumps.rows.findIndex(([order, row]) => order === 18 && row === 38);
      const rows = log.rows.map(([, order, row]) => [order, row]);
      assert.deepStrictEqual(rows.slice(0, end + 1), jumps.rows.slice(0, end + 1));
      assert.deepStrictEqual([1, ...log.scenes.map(([, scene]) => scene)], jumps.scenes);
    });
  });
}
