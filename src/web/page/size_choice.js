// The size the page draws its frames at: pure functions, no page state, so
// that node runs them as they are (tests/web/size.test.js) and the
// page (demo_page.js) calls them on its main thread.
//
// shown_size: the 4:3 rectangle the canvas is shown in, in device pixels,
// whole multiples of 4x3, at most 1440x1080; 640x480 where it is no larger.
// requested_size: the size ?size=WxH asks for (4:3, from 640x480 to
// 3840x2880), or null for none or one that is not such a size.
// size_ladder: the sizes tried on the way up, from 640x480 to the shown size.
// size_verdict: from the intervals between the animation frames drawn at one
// size since it was set (milliseconds, oldest first): 'holds' when frames
// hold 60 per second, 'slow' when they do not, null while it cannot yet tell.
// The first few frames at a new size (buffers made anew) are not counted; of
// the next 45 at most 4 may be late (more than 20 ms, a missed 60 Hz
// refresh); and a size that has taken a second without holding is slow
// whatever its count, so no size that does not hold is drawn at for more
// than a second (at 2 frames per second: two frames).
// warm_up_start and warm_up_frame: the warm-up as a state the page keeps and
// hands back at each animation frame with the frame's time: it starts at
// 640x480 (which the page takes as holding when it cannot do better) and
// steps up the ladder while each size holds; at the first that is slow it
// steps back one and stays; at the top it stays. warm_up_frame returns the
// size to draw at and whether the warm-up is over ('large': at the shown
// size; 'small': below it). A resize starts a new warm-up.
'use strict';
const size_rules = {
  small: [640, 480],
  largest: [1440, 1080],
  steps: [[640, 480], [800, 600], [1024, 768], [1280, 960], [1440, 1080]],
  warm_up_frames: 5,
  counted_frames: 45,
  late_ms: 20,
  late_allowed: 4,
  longest_trial_ms: 1000,
};

function shown_size(css_width, css_height, pixel_ratio) {
  const unit = Math.floor(Math.min((css_width * pixel_ratio) / 4, (css_height * pixel_ratio) / 3));
  const largest_unit = size_rules.largest[0] / 4, smallest_unit = size_rules.small[0] / 4;
  if (!(unit > smallest_unit)) return size_rules.small.slice();
  const chosen = Math.min(unit, largest_unit);
  return [chosen * 4, chosen * 3];
}

function requested_size(text) {
  const match = /^(\d{3,4})x(\d{3,4})$/.exec(text || '');
  if (!match) return null;
  const width = Number(match[1]), height = Number(match[2]);
  if (width * 3 !== height * 4 || width < 640 || width > 3840) return null;
  return [width, height];
}

function size_ladder(shown) {
  const below = size_rules.steps.filter(([width]) => width < shown[0]);
  return [...below, shown.slice()];
}

function size_verdict(intervals_ms) {
  const counted = intervals_ms.slice(size_rules.warm_up_frames, size_rules.warm_up_frames + size_rules.counted_frames);
  const late = counted.filter((ms) => ms > size_rules.late_ms).length;
  if (late > size_rules.late_allowed) return 'slow';
  if (counted.length === size_rules.counted_frames) return 'holds';
  const spent = intervals_ms.reduce((sum, ms) => sum + ms, 0);
  if (spent > size_rules.longest_trial_ms) return 'slow';
  return null;
}

function warm_up_start(shown) {
  return { ladder: size_ladder(shown), rung: 0, intervals: [], last_time: null, done: null };
}

// Takes the frame drawn at time (ms); returns { size, done } (done null
// while warming up, else 'large' or 'small').
function warm_up_frame(warm, time) {
  if (!warm.done) {
    if (warm.last_time !== null) warm.intervals.push(time - warm.last_time);
    warm.last_time = time;
    const verdict = size_verdict(warm.intervals);
    const top = warm.ladder.length - 1;
    if (verdict === 'slow') {
      warm.rung = Math.max(0, warm.rung - 1);
      warm.done = warm.rung === top ? 'large' : 'small';
    } else if (verdict === 'holds') {
      if (warm.rung === top) {
        warm.done = 'large';
      } else {
        warm.rung += 1;
        warm.intervals = [];
      }
    }
  }
  return { size: warm.ladder[warm.rung], done: warm.done };
}

if (typeof module !== 'undefined') {
  module.exports = { size_rules, shown_size, requested_size, size_ladder, size_verdict, warm_up_start, warm_up_frame };
}
