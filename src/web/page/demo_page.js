// The page's script: start and play-again screens, the audio, the 20 ms ticks
// on the music being heard, the frames, and the capture mode. Main thread.
//
// Play: the music is decoded in our audio worklet (music_worklet.js), which
// posts the position reached at each 20 ms step (mark k: what tick k reads).
// At every animation frame the page asks the audio context which sample the
// listener hears now (getOutputTimestamp), runs every tick whose 882-sample
// step has been heard, as demo-capture runs them for the samples it decoded,
// and draws a frame. The demo starts at once where the browser lets sound
// start without a gesture, otherwise on a click, a key or a tap, and asks for
// full screen then. Q, q, Escape, leaving full screen, a tap and the
// timeline's end stop it and show a screen that offers to play again.
//
// Capture (?capture): no sound and no animation loop; the script steps the
// music on decoded samples in the page and window.demo_capture.frame(k) draws
// frame k exactly as demo-capture's frame k (the same ticks before it) and
// returns the canvas as a PNG data URL; demo_capture.stills(offsets) gives
// the frames that many frames into each scene, as demo-capture --stills.
//
// What it records for tests and measures, in window.demo_log: state
// (loading, waiting, starting, playing, stopped, capture or failed), webgl
// (the context's version, 2 or 1),
// frames ([heard seconds, scene] per frame drawn), marks (per tick: [k, order,
// row]), stops (why each play ended), audio_hash (SHA-256 of the first
// keep_audio seconds the worklet decoded, with ?keep_audio=S).
// Failures: no WebGL, no AudioWorklet (or not a secure context), or a failed
// load each leave a sentence on the screen and a console error for the last.
(function () {
'use strict';

const step_frames = 882;
const frame_step = 735;
const rate = 44100;
const params = new URLSearchParams(location.search);
const capture = params.has('capture');
const keep_audio_seconds = Number(params.get('keep_audio') || 0);

const canvas = document.getElementById('canvas');
const screen_box = document.getElementById('screen');
const message = document.getElementById('message');

const demo_log = { state: 'loading', frames: [], marks: [], stops: [], audio_hash: null };
window.demo_log = demo_log;

function show_screen(html) {
  message.innerHTML = html;
  screen_box.hidden = false;
}

function missing_feature() {
  const probe = document.createElement('canvas');
  if (!probe.getContext('webgl')) return 'This demo needs WebGL, which this browser does not offer.';
  if (capture) return null;
  if (!window.isSecureContext || typeof AudioWorkletNode === 'undefined')
    return 'This demo needs the Web Audio AudioWorklet, which this browser offers only to pages ' +
      'from localhost or over HTTPS.';
  return null;
}

function fail(text) {
  demo_log.state = 'failed';
  show_screen(text);
}

// ---- Play -----------------------------------------------------------------

const play = {
  context: null,
  node: null,
  worklet_loaded: false,
  decoder_wasm: null,
  marks: [],        // marks[k] = [order, row]
  start_frame: null,
  next_tick: 1,
  entered_full_screen: false,
};

// The music sample the listener hears now, or -1 before the first one.
function heard_sample() {
  if (play.start_frame === null) return -1;
  const stamp = play.context.getOutputTimestamp();
  let seconds = stamp.contextTime;
  if (stamp.performanceTime > 0) seconds += (performance.now() - stamp.performanceTime) / 1000;
  seconds = Math.min(seconds, play.context.currentTime);
  return seconds * play.context.sampleRate - play.start_frame;
}

function play_frame() {
  if (demo_log.state !== 'playing') return;
  const heard = heard_sample();
  while (play.next_tick * step_frames <= heard && play.marks[play.next_tick]) {
    const [order, row] = play.marks[play.next_tick];
    Module._web_tick(order, row);
    play.next_tick += 1;
    if (Module._web_ended()) {
      stop('end');
      return;
    }
  }
  Module._web_draw();
  demo_log.frames.push([Math.max(heard, 0) / rate, Module._web_scene()]);
  requestAnimationFrame(play_frame);
}

function on_worklet_message(event) {
  const data = event.data;
  if (data.mark) {
    play.marks[data.mark[0]] = [data.mark[1], data.mark[2]];
    demo_log.marks.push(data.mark);
  } else if (data.start_frame !== undefined) {
    play.start_frame = data.start_frame;
  } else if (data.kept) {
    crypto.subtle.digest('SHA-256', data.kept.buffer).then((digest) => {
      demo_log.audio_hash = Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
    });
  } else if (data.error) {
    console.error('music: ' + data.error);
  }
}

async function start(gesture) {
  demo_log.state = 'starting';
  screen_box.hidden = true;
  if (gesture && document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().then(
      () => { play.entered_full_screen = true; },
      () => {});
  }
  try {
    await play.context.resume();
    if (!play.worklet_loaded) {
      await play.context.audioWorklet.addModule('music_worklet.js');
      play.worklet_loaded = true;
    }
    if (!play.decoder_wasm) {
      const response = await fetch('music_decoder.wasm');
      play.decoder_wasm = await response.arrayBuffer();
    }
  } catch (error) {
    console.error('audio: ' + error);
    fail('The music could not be started.');
    return;
  }
  const music = Module.FS.readFile('music.it');
  play.marks = [];
  play.start_frame = null;
  play.next_tick = 1;
  demo_log.frames = [];
  demo_log.marks = [];
  play.node = new AudioWorkletNode(play.context, 'music-decoder', {
    numberOfInputs: 0,
    numberOfOutputs: 1,
    outputChannelCount: [2],
    processorOptions: {
      wasm: play.decoder_wasm.slice(0),
      music: music.buffer.slice(music.byteOffset, music.byteOffset + music.byteLength),
      keep_frames: Math.round(keep_audio_seconds * rate),
    },
  });
  play.node.port.onmessage = on_worklet_message;
  play.node.connect(play.context.destination);
  Module._web_reset();
  demo_log.state = 'playing';
  requestAnimationFrame(play_frame);
}

function stop(reason) {
  if (demo_log.state !== 'playing') return;
  demo_log.state = 'stopped';
  demo_log.stops.push(reason);
  play.node.port.postMessage('stop');
  play.node.disconnect();
  play.node = null;
  play.context.suspend();
  if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  play.entered_full_screen = false;
  show_screen('<p>the end</p><p class="hint">click or press a key to play again</p>');
}

function waiting() {
  return demo_log.state === 'waiting' || demo_log.state === 'stopped';
}

function set_up_play() {
  play.context = new AudioContext({ sampleRate: rate, latencyHint: 'playback' });
  document.addEventListener('keydown', (event) => {
    if (demo_log.state === 'playing') {
      if (event.key === 'Escape' || event.key === 'q' || event.key === 'Q') stop('key');
    } else if (waiting() && !event.repeat) {
      start(true);
    }
  });
  screen_box.addEventListener('click', () => { if (waiting()) start(true); });
  // A tap stops the demo; its default is cancelled so that the click a
  // browser makes of it does not start it again on the play-again screen.
  document.addEventListener('touchstart', (event) => {
    if (demo_log.state !== 'playing') return;
    event.preventDefault();
    stop('tap');
  }, { passive: false });
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && play.entered_full_screen && demo_log.state === 'playing') stop('full screen left');
  });
  if (play.context.state === 'running') {
    start(false);  // sound may start without a gesture here
  } else {
    demo_log.state = 'waiting';
    show_screen('<p class="hint">click or press a key</p>');
  }
}

// ---- Capture --------------------------------------------------------------


const shot = { next_frame: 0, ticks_run: 0 };

// Frame k (k never smaller than the last one asked for) as a PNG data URL,
// or null when the timeline ends before it.
function capture_frame(k) {
  for (let f = shot.next_frame; f <= k; f++) {
    const frame_time = f * frame_step;
    while ((shot.ticks_run + 1) * step_frames <= frame_time) {
      Module._music_decoder_step();
      shot.ticks_run += 1;
      Module._web_tick(Module._music_decoder_order(), Module._music_decoder_row());
      if (Module._web_ended()) return null;
    }
    if (f < k) Module._web_pass();
    else Module._web_draw();
  }
  shot.next_frame = k + 1;
  return canvas.toDataURL('image/png');
}

// demo-capture's stills: for each offset (in frames) and each scene, the
// frame that many frames after the scene's first one, in play order:
// [{offset, scene, k, png}], or null when the timeline ends first. Runs the
// whole demo from the current frame on (a fresh page for each call).
function capture_stills(offsets) {
  const first_frame = {};
  const wanted = new Map();  // frame -> [{offset, scene}]
  const stills = [];
  for (let f = shot.next_frame; ; f++) {
    const frame_time = f * frame_step;
    while ((shot.ticks_run + 1) * step_frames <= frame_time) {
      Module._music_decoder_step();
      shot.ticks_run += 1;
      Module._web_tick(Module._music_decoder_order(), Module._music_decoder_row());
      if (Module._web_ended()) return stills.length === offsets.length * 10 ? stills : null;
    }
    const scene = Module._web_scene();
    if (first_frame[scene] === undefined) {
      first_frame[scene] = f;
      for (const offset of offsets) {
        const k = f + offset;
        if (!wanted.has(k)) wanted.set(k, []);
        wanted.get(k).push({ offset, scene });
      }
    }
    shot.next_frame = f + 1;
    if (!wanted.has(f)) {
      Module._web_pass();
      continue;
    }
    Module._web_draw();
    const png = canvas.toDataURL('image/png');
    for (const still of wanted.get(f)) stills.push({ offset: still.offset, scene: still.scene, k: f, png });
    wanted.delete(f);
    if (stills.length === offsets.length * 10) return stills;
  }
}

function set_up_capture() {
  const music = Module.FS.readFile('music.it');
  const at = Module._malloc(music.length);
  Module.HEAPU8.set(music, at);
  const loaded = Module._music_decoder_open(at, music.length);
  Module._free(at);
  if (!loaded) {
    console.error('music: the module could not be loaded');
    fail('The music could not be loaded.');
    return;
  }
  Module._web_reset();
  screen_box.hidden = true;
  window.demo_capture = { frame: capture_frame, stills: capture_stills, scene: () => Module._web_scene() };
  demo_log.state = 'capture';
}

// ---- Start-up -------------------------------------------------------------

function runtime_ready() {
  if (!Module._web_open(capture ? 1 : 0)) {
    fail('This demo needs WebGL, which this browser does not offer.');
    return;
  }
  demo_log.webgl = Module._web_webgl_version();
  if (capture) set_up_capture();
  else set_up_play();
}

const Module = {
  canvas,
  onRuntimeInitialized: runtime_ready,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
window.Module = Module;  // emscripten's script picks it up by that name

(function load() {
  const missing = missing_feature();
  if (missing) {
    fail(missing);
    return;
  }
  const script = document.createElement('script');
  script.src = 'demo.js';
  script.onerror = () => {
    console.error('demo.js could not be loaded');
    fail('The demo could not be loaded.');
  };
  document.body.appendChild(script);
})();
})();
