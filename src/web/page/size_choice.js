// The size the page draws its frames at: pure functions, no page state, so
// that node runs them as they are (tests/web/size.test.js) and the
// page (demo_page.js) calls them on its main thread.
//
// shown_size: the 4:3 rectangle the canvas is shown in, in device pixels,
// whole multiples of 4x3, at most 1440x1080; 640x480 where it is no larger.
// requested_size: the size ?size=WxH asks for (4:3, from 640x480 to
// 3840x2880), or null for none or one that is not such a size.
// size_verdict: from the intervals between the animation frames drawn at the
// large size (milliseconds, oldest first): 'large' when frames hold 60 per
// second, 'small' (640x480) when they do not, null while it cannot yet tell.
// The first frames at a new size (shaders compiled, buffers made) are not
// counted; of the next 90 at most a tenth may be late (more than 20 ms, a
// missed 60 Hz refresh), so the verdict takes about 2 s at 60 frames per
// second, and comes as soon as the tenth is exceeded on a slow renderer.
'use strict';
const size_rules = {
  small: [640, 480],
  largest: [1440, 1080],
  warm_up_frames: 30,
  counted_frames: 90,
  late_ms: 20,
  late_allowed: 9,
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

function size_verdict(intervals_ms) {
  const counted = intervals_ms.slice(size_rules.warm_up_frames, size_rules.warm_up_frames + size_rules.counted_frames);
  const late = counted.filter((ms) => ms > size_rules.late_ms).length;
  if (late > size_rules.late_allowed) return 'small';
  if (counted.length === size_rules.counted_frames) return 'large';
  return null;
}

if (typeof module !== 'undefined') module.exports = { size_rules, shown_size, requested_size, size_verdict };
