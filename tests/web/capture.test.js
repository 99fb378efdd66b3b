// The same pictures: in the page's capture mode, in each browser and at two
// sizes (640x480, and 1280x960 through ?size, against demo-capture --size),
// frames at a table of moments (0.5 s into each scene, under the veil; 3 s
// and 7 s in) against demo-capture's stills at the same frames k. Each pair
// must reach a PSNR of 35 dB; the worst pair's difference image is kept in
// build/web-test/.
// The page draws through our OpenGL 1.1 layer on WebGL on Mesa's llvmpipe:
// Chromium through ANGLE (demo-capture's renderer, behind another API;
// browser.js), Firefox directly.
// SwiftShader (DEMO_WEB_GL=swiftshader) snaps vertices to 1/16 pixel: the
// letterbox bars' edges, 0.008 pixel inside a pixel centre, become ties that
// it gives to the other side, one row of 640 pixels, and some moments fall
// to 32.9-34.5 dB for that row alone (8 of 30 here).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { root, browsers, launch_browser, start_server, open_page, page_errors, wait_in_page, out_dir } =
  require('./browser');

const moments = [0.5, 3, 7];  // seconds after each cut; the shortest scene lasts 7.68 s
const min_psnr = 35;

// PSNR in dB by ImageMagick over the RGB channels (Infinity when equal).
function psnr(a, b, difference) {
  const run = spawnSync('compare', ['-metric', 'PSNR', '-alpha', 'off', a, b, difference], { encoding: 'utf8' });
  const text = run.stderr.trim();
  if (/^inf/.test(text)) return Infinity;
  const value = parseFloat(text);
  if (Number.isNaN(value)) throw new Error(`compare: ${text}`);
  return value;
}

const sizes = ['640x480', '1280x960'];
const native_dirs = {};  // size -> the folder of demo-capture's stills at that size

// The desktop's frames: demo-capture's stills, one run per moment, once per size.
function native_stills(size) {
  if (native_dirs[size]) return native_dirs[size];
  const dir = path.join(out_dir, 'capture', `native_${size}`);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  for (const at of moments) {
    execFileSync(path.join(root, 'build/demo-capture'),
      ['--stills', path.join(dir, `at_${at}`), '--at', String(at), '--size', size, '--quiet'],
      { cwd: path.join(root, 'data'), stdio: ['ignore', 'ignore', 'inherit'] });
  }
  native_dirs[size] = dir;
  return dir;
}

for (const name of browsers) {
  for (const size of sizes) {
    test(`${name}: capture-mode frames at ${size} match demo-capture --size ${size} at the same frames`, async () => {
      const native_dir = native_stills(size);
      const dir = path.join(out_dir, 'capture', `${name}_${size}`);
      fs.rmSync(dir, { recursive: true, force: true });
      fs.mkdirSync(dir, { recursive: true });
      const offsets = moments.map((at) => Math.ceil(at * 60 - 1e-9));

      const server = await start_server();
      const browser = await launch_browser(name);
      try {
        const { page, errors } = await open_page(browser, `${server.url}?capture&size=${size}`);
        await wait_in_page(page, () => window.demo_log.state === 'capture' || window.demo_log.state === 'failed',
          60000, 'capture mode');
        const log = await page.evaluate(() => window.demo_log);
        console.log(`# ${name}: WebGL ${log.webgl}, drawn at ${log.size.width}x${log.size.height}`);
        assert.deepStrictEqual(`${log.size.width}x${log.size.height}`, size);
        const stills = await page.evaluate((o) => window.demo_capture.stills(o), offsets);
        assert.ok(stills, 'the timeline ended before every still was drawn');
        assert.strictEqual(stills.length, offsets.length * 10);

        const rows = [];
        for (const still of stills) {
          const at = moments[offsets.indexOf(still.offset)];
          const at_dir = path.join(native_dir, `at_${at}`);
          const native = fs.readdirSync(at_dir).find((file) => file.endsWith(`_scene_${still.scene}.png`));
          assert.ok(native, `demo-capture wrote no still of scene ${still.scene} at ${at} s`);
          const web = path.join(dir, `web_${at}_scene_${still.scene}.png`);
          fs.writeFileSync(web, Buffer.from(still.png.split(',')[1], 'base64'));
          const difference = path.join(dir, `difference_${at}_scene_${still.scene}.png`);
          const value = psnr(web, path.join(at_dir, native), difference);
          rows.push({ scene: still.scene, at, k: still.k, psnr: value, difference });
        }
        rows.sort((a, b) => a.psnr - b.psnr);
        for (const row of rows) {
          console.log(`# ${name} ${size} scene ${row.scene} at ${row.at} s (frame ${row.k}): ` +
            `PSNR ${row.psnr.toFixed(2)} dB`);
        }
        const worst = rows[0];
        console.log(`# ${name} ${size} worst: scene ${worst.scene} at ${worst.at} s, ` +
          `difference image ${worst.difference}`);
        const below = rows.filter((row) => row.psnr < min_psnr);
        assert.deepStrictEqual(below.map((row) => `scene ${row.scene} at ${row.at} s: ${row.psnr.toFixed(2)} dB`), []);
        assert.deepStrictEqual(await page_errors(page, errors), []);
      } finally {
        await browser.close();
        server.stop();
      }
    });
  }
}

// A lost WebGL context (WEBGL_lose_context) restored in capture mode (before
// the first frame: stills count their frames from the page's first): the
// frames 3 s into each scene, drawn after the restore, against
// demo-capture's at the same frames (the 640x480 stills above). Without the
// page's rebuild of its GL state they come out black.
for (const name of browsers) {
  test(`${name}: after a lost WebGL context is restored, frames match demo-capture again`, async () => {
    const native_dir = native_stills('640x480');
    const dir = path.join(out_dir, 'capture', `${name}_restored`);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    const server = await start_server();
    const browser = await launch_browser(name);
    try {
      const { page, errors } = await open_page(browser, `${server.url}?capture&size=640x480`);
      await wait_in_page(page, () => window.demo_log.state === 'capture', 60000, 'capture mode');
      const lost = await page.evaluate(() => {
        const gl = document.getElementById('canvas').getContext('webgl2') ||
          document.getElementById('canvas').getContext('webgl');
        window.lose_context = gl.getExtension('WEBGL_lose_context');
        if (!window.lose_context) return false;
        window.lose_context.loseContext();
        return true;
      });
      assert.ok(lost, 'no WEBGL_lose_context');
      await wait_in_page(page, () => window.demo_log.context.length === 1, 10000, 'the loss');
      await page.evaluate(() => window.lose_context.restoreContext());
      await wait_in_page(page, () => window.demo_log.context.length === 2, 10000, 'the restore');
      const stills = await page.evaluate(() => window.demo_capture.stills([180]));
      assert.ok(stills && stills.length === 10, 'the timeline ended before every still was drawn');
      const rows = [];
      for (const still of stills) {
        const native = fs.readdirSync(path.join(native_dir, 'at_3')).find((f) => f.endsWith(`_scene_${still.scene}.png`));
        const web = path.join(dir, `web_3_scene_${still.scene}.png`);
        fs.writeFileSync(web, Buffer.from(still.png.split(',')[1], 'base64'));
        const value = psnr(web, path.join(native_dir, 'at_3', native), path.join(dir, `difference_scene_${still.scene}.png`));
        rows.push(`scene ${still.scene}: ${value.toFixed(2)} dB`);
        if (value < min_psnr) rows.push('below');
      }
      console.log(`# ${name} after the restore: ${rows.filter((r) => r !== 'below').join(', ')}`);
      assert.ok(!rows.includes('below'), rows.join(', '));
      assert.deepStrictEqual(await page.evaluate(() => window.demo_log.context.map(([what]) => what)),
        ['lost', 'restored']);
      assert.deepStrictEqual(await page_errors(page, errors), []);
    } finally {
      await browser.close();
      server.stop();
    }
  });
}
