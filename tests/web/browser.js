// Headless Chromium for the page's tests, driven by puppeteer-core: Debian's
// chromium binary (the package's own, not its wrapper script), WebGL through
// ANGLE (see gl_flags), sound allowed to start without a gesture, nothing
// fetched from outside, a fresh profile each launch. Also starts the static
// server on build-web/ (scripts/lib/web_serve.js) on a free port.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');

function chromium_binary() {
  for (const file of ['/usr/lib/chromium/chromium', '/usr/lib/chromium/chrome']) {
    if (fs.existsSync(file)) return file;
  }
  throw new Error('no chromium binary (apt-get install chromium)');
}

// WebGL's backend: 'llvmpipe' (ANGLE on Mesa's EGL, the renderer
// demo-capture uses; the default) or 'swiftshader' (ANGLE on SwiftShader,
// Chromium's own software renderer: about a third of llvmpipe's frame rate
// here, too slow for the scenes' timing on a busy machine, and vertices
// snapped to 1/16 pixel). DEMO_WEB_GL overrides the caller's choice.
function gl_flags(gl) {
  if ((process.env.DEMO_WEB_GL || gl) === 'llvmpipe') return ['--use-angle=gl-egl', '--ignore-gpu-blocklist'];
  return ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
}

const switch_name = (arg) => arg.split('=')[0];

// extra_args are added to the flags, or replace one of the same name.
async function launch_browser(gl = 'llvmpipe', extra_args = []) {
  const base_args = [
    '--headless=new', '--no-sandbox', ...gl_flags(gl),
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

// Serves build-web/ (or the folder DEMO_WEB_DIR names) on 127.0.0.1;
// resolves to { url, stop }.
function start_server() {
  const folder = process.env.DEMO_WEB_DIR || path.join(root, 'build-web');
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(root, 'scripts/lib/web_serve.js'), folder, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.stdout.once('data', (chunk) => {
      const match = /serving (\S+)/.exec(String(chunk));
      if (!match) reject(new Error('server: ' + chunk));
      else resolve({ url: match[1], stop: () => server.kill() });
    });
  });
}

// Opens a page and gathers its console errors and uncaught exceptions.
async function open_page(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(url, { waitUntil: 'load' });
  return { page, errors };
}

module.exports = { root, launch_browser, start_server, open_page };

// Polls fn (evaluated in the page) every 200 ms until it returns a truthy
// value, which it resolves to; rejects after timeout_ms with what it says.
async function wait_in_page(page, fn, timeout_ms, what) {
  const end = Date.now() + timeout_ms;
  for (;;) {
    const value = await page.evaluate(fn);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeout_ms / 1000} s waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

// Where the tests leave their pictures and logs (scripts/web test sets it).
const out_dir = process.env.DEMO_WEB_OUT || path.join(root, 'build/web-test');
fs.mkdirSync(out_dir, { recursive: true });

module.exports.wait_in_page = wait_in_page;
module.exports.out_dir = out_dir;
