// The browsers for the page's tests, driven by puppeteer-core: headless
// Chromium (Debian's chromium binary, the package's own, not its wrapper
// script, over the DevTools protocol) and headless Firefox ESR (over WebDriver
// BiDi). Sound may start without a gesture unless asked otherwise, nothing is
// fetched from outside, a fresh profile each launch. Also starts the static
// server (scripts/lib/web_serve.js) on a free port.
//
// DEMO_WEB_BROWSERS names the browsers the tests run in ("chromium firefox
// webkit" by default; any one alone on request). WebKitGTK's MiniBrowser is
// driven over W3C WebDriver (webkit.js) behind the same calls. Firefox and
// WebKit need an X display for WebGL (WebKit for its window) and a sound
// server for their audio (without one Firefox's resume() never settles):
// scripts/lib/web_test.sh starts Xvfb and a PulseAudio null sink and exports
// DISPLAY, XDG_RUNTIME_DIR and HOME. Where they differ legitimately: Firefox
// takes 4-6 s to launch (Chromium under 1 s, WebKit 2-4 s), so a launch is
// retried once and calls get a long protocol timeout; Firefox's autoplay
// policy is a preference (media.autoplay.default), WebKit's a MiniBrowser
// flag, Chromium lets an automated page start sound whatever its flag says;
// only Chromium has the DevTools protocol, so network emulation is its only.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const { launch_webkit } = require('./webkit');

const engines = ['chromium', 'firefox', 'webkit'];
const browsers = (process.env.DEMO_WEB_BROWSERS || engines.join(' ')).split(/\s+/).filter(Boolean);
for (const name of browsers) {
  if (!engines.includes(name)) throw new Error(`DEMO_WEB_BROWSERS: no browser '${name}'`);
}

function chromium_binary() {
  for (const file of ['/usr/lib/chromium/chromium', '/usr/lib/chromium/chrome']) {
    if (fs.existsSync(file)) return file;
  }
  throw new Error('no chromium binary (apt-get install chromium)');
}

// WebGL's backend in Chromium: 'llvmpipe' (ANGLE on Mesa's EGL, the renderer
// demo-capture uses; the default) or 'swiftshader' (ANGLE on SwiftShader,
// Chromium's own software renderer: about a third of llvmpipe's frame rate
// here, too slow for the scenes' timing on a busy machine, and vertices
// snapped to 1/16 pixel). DEMO_WEB_GL overrides the caller's choice. Firefox
// uses Mesa's llvmpipe through the X display, directly.
function gl_flags(gl) {
  if ((process.env.DEMO_WEB_GL || gl) === 'llvmpipe') return ['--use-angle=gl-egl', '--ignore-gpu-blocklist'];
  return ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
}

const switch_name = (arg) => arg.split('=')[0];

async function launch_chromium({ gl = 'llvmpipe', args = [], webgl = true }) {
  const extra_args = webgl ? args : [...args, '--disable-webgl'];
  const base_args = [
    '--headless=new', '--no-sandbox', ...gl_flags(webgl ? gl : 'swiftshader'),
    '--autoplay-policy=no-user-gesture-required', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--window-size=800,600',
  ];
  const given = new Set(extra_args.map(switch_name));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-profile-'));
  const browser = await puppeteer.launch({
    executablePath: chromium_binary(),
    headless: true,
    protocolTimeout: 600000,  // capture mode runs the whole demo in one call
    userDataDir: profile,
    args: [...base_args.filter((arg) => !given.has(switch_name(arg))), ...extra_args],
  });
  browser.on('disconnected', () => {
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    } catch (error) {
      // Chromium's helpers may still be writing; the folder is in /tmp.
    }
  });
  return browser;
}

const firefox_browsers = new WeakSet();  // the browsers launch_firefox gave

async function launch_firefox({ webgl = true, autoplay = true }) {
  if (!process.env.DISPLAY) throw new Error('Firefox needs an X display for WebGL (scripts/web test starts one)');
  const options = {
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: true,
    protocolTimeout: 600000,
    extraPrefsFirefox: {
      'media.autoplay.default': autoplay ? 0 : 1,  // 0 allowed, 1 blocked until a gesture
      'webgl.disabled': !webgl,
      'full-screen-api.transition-duration.enter': '0 0',
      'full-screen-api.transition-duration.leave': '0 0',
      'full-screen-api.warning.timeout': 0,
    },
  };
  let browser;
  try {
    browser = await puppeteer.launch(options);
  } catch (error) {
    console.log(`# Firefox's launch failed once (${error.message.split('\n')[0]}); trying again`);
    browser = await puppeteer.launch(options);
  }
  firefox_browsers.add(browser);
  return browser;
}

// name: 'chromium', 'firefox' or 'webkit'; options: gl (Chromium's
// backend), args (Chromium's extra flags, replacing those of the same name),
// webgl (false: the browser offers none), autoplay (Firefox and WebKit:
// false blocks sound until a gesture).
function launch_browser(name, options = {}) {
  if (name === 'webkit') return launch_webkit(options);
  return name === 'firefox' ? launch_firefox(options) : launch_chromium(options);
}

// Serves build-web/ (or the folder DEMO_WEB_DIR or the caller names) on
// 127.0.0.1; resolves to { url, stop, running }.
function start_server(folder) {
  folder = folder || process.env.DEMO_WEB_DIR || path.join(root, 'build-web');
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(root, 'scripts/lib/web_serve.js'), folder, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let exited = false;
    server.on('exit', () => { exited = true; });
    server.on('error', reject);
    server.stdout.once('data', (chunk) => {
      const match = /serving (\S+)/.exec(String(chunk));
      if (!match) reject(new Error('server: ' + chunk));
      else resolve({ url: match[1], stop: () => server.kill(), running: () => !exited });
    });
  });
}

// In Firefox the first question for the output latency while sound plays
// (getOutputTimestamp, outputLatency) may lock up the page's main thread for
// good: Firefox asks the sound server holding its audio graph's lock, which
// the graph's audio callback needs before the server can answer. The page
// must not ask; where it does, this stand-in answers as Firefox would without
// asking (currentTime and now, set back by no latency) and reports a console
// error, so that a test fails at once instead of hanging on some runs.
function latency_guard() {
  const report = (name) => console.error(`the page asked Firefox for its output latency (${name})`);
  Object.defineProperty(AudioContext.prototype, 'getOutputTimestamp', {
    configurable: true,
    writable: true,
    value() {
      report('getOutputTimestamp');
      return { contextTime: this.currentTime, performanceTime: performance.now() };
    },
  });
  Object.defineProperty(AudioContext.prototype, 'outputLatency', {
    configurable: true,
    get() {
      report('outputLatency');
      return 0;
    },
  });
}

// Opens a page and gathers its console errors and uncaught exceptions (not
// in WebKit, whose driver gives no console: page_errors adds the page's own
// list); before_load(page) runs first (scripts for the new document,
// emulation).
async function open_page(browser, url, before_load) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.setViewport({ width: 800, height: 600 });
  if (firefox_browsers.has(browser)) await page.evaluateOnNewDocument(latency_guard);
  if (before_load) await before_load(page);
  await page.goto(url, { waitUntil: 'load' });
  return { page, errors };
}

// The errors gathered from the console with those the page kept itself
// (demo_log.errors: its own reports, uncaught exceptions and unhandled
// rejections), which every engine's tests read; one that came both ways
// counts once.
async function page_errors(page, errors) {
  const kept = await page.evaluate(() => (window.demo_log ? window.demo_log.errors : ['no demo_log']));
  return [...errors, ...kept.filter((text) => !errors.includes(text))];
}

// A screenshot, tried twice: a BiDi call may time out on a loaded machine.
async function screenshot(page, file) {
  try {
    await page.screenshot({ path: file });
  } catch (error) {
    await page.screenshot({ path: file });
  }
}

// promise, or a rejection saying what did not come when it has not settled
// within ms.
function within(promise, ms, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms / 1000} s waiting for ${what}`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Polls fn (evaluated in the page) every 200 ms until it returns a truthy
// value, which it resolves to; rejects after timeout_ms with what it says,
// or when one poll is not answered within a minute (the page's main thread
// is stuck; otherwise the call would wait for the protocol's timeout).
async function wait_in_page(page, fn, timeout_ms, what) {
  const end = Date.now() + timeout_ms;
  for (;;) {
    const value = await within(page.evaluate(fn), 60000, `the page to answer while waiting for ${what}`);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeout_ms / 1000} s waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

// Where the tests leave their pictures and logs (scripts/web test sets it).
const out_dir = process.env.DEMO_WEB_OUT || path.join(root, 'build/web-test');
fs.mkdirSync(out_dir, { recursive: true });

// A test file's browsers, one per engine, launched on its first case and
// kept for the file's other cases: browser_for(name) gives it,
// close_browsers() ends them all (in the file's test.after).
const launched = new Map();
async function browser_for(name) {
  if (!launched.has(name)) launched.set(name, await launch_browser(name));
  return launched.get(name);
}
async function close_browsers() {
  for (const browser of launched.values()) await browser.close();
  launched.clear();
}

module.exports = {
  root, browsers, launch_browser, browser_for, close_browsers, start_server, open_page, page_errors, screenshot,
  wait_in_page, out_dir,
};
