// The heard clock: which second of the audio context's time the listener
// hears now, from what the context reports. A pure function, no page state,
// so that node runs it as it is (tests/web/heard_clock.test.js) and the page
// (demo_page.js) calls it on its main thread at each animation frame.
//
// heard_seconds(reading, last): reading is {current_time (the context's
// currentTime), stamp (its getOutputTimestamp(), or null where it is not
// asked), now (performance.now())}; last is the value it gave before (or
// -Infinity). The output timestamp says which context time was heard at
// which performance time; brought forward to now it gives the time heard
// now. The answer is never ahead of current_time (what has been rendered
// can't be heard yet) and never behind last (timestamps step back by a few
// milliseconds now and then; the timeline's ticks only go forward).
//
// A timestamp is not believed when its performance time is not a moment
// already past (0 before the first sound, or later than now: WebKit's comes
// ahead of performance.now() by about the context's time): then the heard
// time is the stamp's context time as it is, not brought forward. Where no
// stamp is asked (Firefox, see demo_page.js) it is current_time.
'use strict';

function heard_seconds(reading, last) {
  let seconds = reading.current_time;
  const stamp = reading.stamp;
  if (stamp) {
    let heard = stamp.contextTime;
    if (stamp.performanceTime > 0 && stamp.performanceTime <= reading.now) {
      heard += (reading.now - stamp.performanceTime) / 1000;
    }
    seconds = Math.min(heard, seconds);
  }
  return Math.max(last, seconds);
}

if (typeof module !== 'undefined') module.exports = { heard_seconds };
