// The heard clock's rules (src/web/page/heard_clock.js, run here in node) on
// a table of what the three engines report: Chromium's output timestamp a
// moment in the past, brought forward to now; Firefox's currentTime (no
// timestamp asked); WebKit's timestamp whose performance time lies ahead of
// now by about the context's time, which must not be brought "forward" into
// the past nor believed; a stamp that would run ahead of currentTime; one
// before the first sound; one that steps back.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { heard_seconds } = require(path.join(__dirname, '../../src/web/page/heard_clock.js'));

test('the heard clock on each engine\'s timestamps', () => {
  const now = 10000;  // performance.now(), ms
  const cases = [
    // [what, reading, last, expected seconds]
    ['Chromium: 40 ms of latency, stamp 5 ms old',
      { current_time: 5, stamp: { contextTime: 4.96, performanceTime: now - 5 }, now }, 4.9, 4.965],
    ['Chromium: before the first sound the stamp is zero',
      { current_time: 0.01, stamp: { contextTime: 0, performanceTime: 0 }, now }, -Infinity, 0],
    ['Firefox: no stamp asked, currentTime',
      { current_time: 2.5, stamp: null, now }, 2.4, 2.5],
    ['WebKit: performance time ahead of now by the context time (1.741 s)',
      { current_time: 1.741, stamp: { contextTime: 1.73, performanceTime: now + 1737 }, now }, 1.7, 1.73],
    ['WebKit: the same at 4.78 s',
      { current_time: 4.78, stamp: { contextTime: 4.77, performanceTime: now + 4779 }, now }, 4.7, 4.77],
    ['an old stamp brought forward past currentTime stops at currentTime',
      { current_time: 3, stamp: { contextTime: 2.9, performanceTime: now - 500 }, now }, 2.8, 3],
    ['a stamp that steps back keeps the last time',
      { current_time: 6, stamp: { contextTime: 5.9, performanceTime: now - 1 }, now }, 5.95, 5.95],
  ];
  for (const [what, reading, last, expected] of cases) {
    const heard = heard_seconds(reading, last);
    assert.ok(Math.abs(heard - expected) < 1e-9, `${what}: ${heard} s, expected ${expected} s`);
    assert.ok(heard <= Math.max(reading.current_time, last), `${what}: ahead of currentTime`);
  }
});
