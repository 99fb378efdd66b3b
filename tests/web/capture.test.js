// The same pictures: in the page's capture mode, frames at a table of moments
// (0.5 s into each scene, under the veil; 3 s and 7 s in) against
// demo-capture's stills at the same frames k. Each pair must reach a PSNR of
// 35 dB; the worst pair's difference image is kept in build/web-test/.
// The page draws through our OpenGL 1.1 layer on WebGL, here on Mesa's
// llvmpipe through ANGLE (demo-capture's renderer, behind another API;
// browser.js).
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
const { root, launch_browser, start_server, open_page, wait_in_page, out_dir } = require('./browser');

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

test('capture-mode frames match demo-capture at the same frames', async () => {
  const dir = path.join(out_dir, 'capture');
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const offsets = moments.map((at) => Math.ceil(at * 60 - 1e-9));

  // The desktop's frames: demo-capture's stills, one run per moment.
  for (const at of moments) {
    execFileSync(path.join(root, 'build/demo-capture'),
      ['--stills', path.join(dir, `native_${at}`), '--at', String(at), '--quiet'],
      { cwd: path.join(root, 'data'), stdio: ['ignore', 'ignore', 'inherit'] });
  }

  const server = await start_server();
  const browser = await launch_browser();
  try {
    const { page, errors } = await open_page(browser, server.url + '?capture');
    await wait_in_page(page, () => window.demo_log.state === 'capture' || window.demo_log.state === 'failed',
      60000, 'capture mode');
    console.log(`# WebGL ${await page.evaluate(() => window.demo_log.webgl)}`);
    const stills = await page.evaluate((o) => window.demo_capture.stills(o), offsets);
    assert.ok(stills, 'the timeline ended before every still was drawn');
    assert.strictEqual(stills.length, offsets.length * 10);

    const rows = [];
    for (const still of stills) {
      const at = moments[offsets.indexOf(still.offset)];
      const native_dir = path.join(dir, `native_${at}`);
      const native = fs.readdirSync(native_dir).find((name) => name.endsWith(`_scene_${still.scene}.png`));
      assert.ok(native, `demo-capture wrote no still of scene ${still.scene} at ${at} s`);
      const web = path.join(dir, `web_${at}_scene_${still.scene}.png`);
      fs.writeFileSync(web, Buffer.from(still.png.split(',')[1], 'base64'));
      const difference = path.join(dir, `difference_${at}_scene_${still.scene}.png`);
      rows.push({ scene: still.scene, at, k: still.k, psnr: psnr(web, path.join(native_dir, native), difference), difference });
    }
    rows.sort((a, b) => a.psnr - b.psnr);
    for (const row of rows) console.log(`# scene ${row.scene} at ${row.at} s (frame ${row.k}): PSNR ${row.psnr.toFixed(2)} dB`);
    console.log(`# worst: scene ${rows[0].scene} at ${rows[0].at} s, difference image ${rows[0].difference}`);
    const below = rows.filter((row) => row.psnr < min_psnr);
    assert.deepStrictEqual(below.map((row) => `scene ${row.scene} at ${row.at} s: ${row.psnr.toFixed(2)} dB`), []);
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});
