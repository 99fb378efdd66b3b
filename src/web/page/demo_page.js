// The page's script: loading with its progress, the start and play-again
// screens, the audio, the 20 ms ticks on the music being heard, the frames
// and their size, and the capture mode. Main thread.
//
// Loading: the page fetches what it needs itself, all at once, and shows on
// the start screen how much has arrived (a bar and the megabytes, against the
// sizes scripts/web wrote into index.html), from its first moment; then it
// hands the bytes to emscripten's script (Module.wasmBinary and
// getPreloadedPackage), which fetches nothing more. Play fetches demo.js,
// demo.wasm, demo.data (the music and the images), music_decoder.wasm and
// music_worklet.js; capture mode fetches music_decoder.js in place of the
// worklet's script and runs the decoder on the main thread. The page in one
// file (prism-weather.html, for opening from disk) fetches nothing: its files
// are inside it in base64, and its worklet starts from a data: URL.
//
// Play: the music is decoded in our audio worklet (music_worklet.js), which
// posts the rows entered during each 20 ms step (step k: what tick k reads).
// At every animation frame the page asks the audio context which sample the
// listener hears now (getOutputTimestamp; in Firefox currentTime, see
// heard_sample), runs every tick whose 882-sample step has been heard, as
// demo-capture runs them for the samples it decoded, and draws a frame. The
// demo starts at once where the browser lets sound start without a gesture,
// otherwise on a click, a key or a tap, and asks for full screen then. Whether
// sound may start is asked of navigator.getAutoplayPolicy where the browser
// has it, otherwise of the audio context: resume() is called at once, and the
// demo starts when it settles with the context running, or when the context's
// state changes to running while the start screen waits (a browser may create
// the context suspended and start it a moment later); when neither has
// happened within half a second the screen asks for a click or a key. Q, q,
// Escape, leaving full screen, a tap and the timeline's end stop it and show a
// screen that offers to play again (on a click, a tap or a key other than
// those that stop it).
//
// Size (size_choice.js): frames are drawn at the size the canvas is shown
// (its 4:3 rectangle in device pixels, at most 1440x1080) where frames hold
// 60 per second there, judged on the animation frames' own times: a warm-up
// starts at 640x480 and steps up through larger sizes while each holds,
// stepping back one at the first that does not (within a second of drawing
// at it); a resize starts it again. ?size=WxH (4:3) forces a size, in play
// and in capture mode (640x480 by default there).
//
// Capture (?capture): no sound and no animation loop; the script steps the
// music on decoded samples in the page and window.demo_capture.frame(k) draws
// frame k exactly as demo-capture's frame k (the same ticks before it) and
// returns the canvas as a PNG data URL; demo_capture.stills(offsets) gives
// the frames that many frames into each scene, as demo-capture --stills.
// ?music=NAME plays the module NAME beside the page in place of the packed
// music (the tests' modules).
//
// What it records for tests and measures, in window.demo_log: state
// (loading, waiting, starting, playing, interrupted, stopped, capture or
// failed), webgl
// (the context's version, 2 or 1), progress ([ms since the page opened,
// bytes arrived] per update shown), loaded_ms (every file arrived),
// ready_ms (emscripten's runtime ready), first_frame_ms, size ({choice: forced,
// shown, measuring, large or small; width; height}), frames ([heard seconds,
// scene, seconds of music the ticks run before it have reached] per frame
// drawn), marks (per tick: [k, order, row], where the step
// ended), rows (per row entered: [k, order, row]), scenes ([k, scene] per
// tick that changed it), stops (why each play ended), audio_hash (SHA-256
// of the first keep_audio seconds the worklet decoded, with ?keep_audio=S),
// errors (each error reported, uncaught exception and unhandled rejection),
// context (['lost' or 'restored', ms] per change of the WebGL context).
// Failures: no WebGL, no AudioWorklet (or not a secure context), or a failed
// load each leave a sentence on the screen and an error for the last; a file
// that does not arrive (an HTTP error, a dropped connection, a short body)
// is named, and a click or a key fetches again what is missing.
(function () {
'use strict';

const step_frames = 882;
const frame_step = 735;
const rate = 44100;
const params = new URLSearchParams(location.search);
const capture = params.has('capture');
const keep_audio_seconds = Number(params.get('keep_audio') || 0);
const music_name = /^[\w-]+(\.[\w-]+)*$/.test(params.get('music') || '') ? params.get('music') : null;

const canvas = document.getElementById('canvas');
const screen_box = document.getElementById('screen');
const message = document.getElementById('message');
const bar = document.getElementById('bar');
const fill = document.getElementById('fill');

const demo_log = {
  state: 'loading', progress: [], loaded_ms: null, ready_ms: null, first_frame_ms: null, size: null,
  frames: [], marks: [], rows: [], scenes: [], stops: [], audio_hash: null, errors: [], context: [],
};
window.demo_log = demo_log;

// Errors go to the console and into demo_log.errors, where a driver without
// the console (classic WebDriver) reads them, with the page's uncaught
// exceptions and unhandled rejections.
function report_error(text) {
  demo_log.errors.push(text);
  console.error(text);
}
window.addEventListener('error', (event) => demo_log.errors.push('uncaught: ' + event.message));
window.addEventListener('unhandledrejection', (event) => demo_log.errors.push('unhandled: ' + event.reason));

// The gesture the screens ask for: a tap on a touch screen (a coarse
// pointer), a click or a key elsewhere.
const gesture_words = window.matchMedia && window.matchMedia('(pointer: coarse)').matches ?
  'tap' : 'click or press a key';

function show_screen(html) {
  bar.hidden = true;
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
  document.documentElement.classList.remove('playing');
  show_screen(text);
}

// ---- Loading --------------------------------------------------------------

const file_sizes = {};  // name -> bytes, from index.html
{
  const words = (document.querySelector('meta[name="demo-files"]') || { content: '' }).content.split(/\s+/);
  for (let i = 0; i + 1 < words.length; i += 2) file_sizes[words[i]] = Number(words[i + 1]) || 0;
}
const wanted_files = ['demo.js', 'demo.wasm', 'demo.data', 'music_decoder.wasm',
  capture ? 'music_decoder.js' : 'music_worklet.js'];
if (music_name) wanted_files.push(music_name);
const arrived = {};  // name -> bytes so far
const files = {};    // name -> Uint8Array, once whole

function megabytes(bytes) {
  return (bytes / 1e6).toFixed(1);
}

function show_progress() {
  if (demo_log.state !== 'loading') return;
  let got = 0, total = 0;
  for (const name of wanted_files) {
    got += arrived[name] || 0;
    total += Math.max(file_sizes[name] || 0, arrived[name] || 0);
  }
  fill.style.width = total ? `${Math.min(100, (100 * got) / total).toFixed(1)}%` : '0';
  message.textContent = `loading ${megabytes(got)} of ${megabytes(total)} MB`;
  demo_log.progress.push([Math.round(performance.now()), got]);
}

// A file that did not arrive whole: its name and why, for the sentence.
function load_error(name, why) {
  const error = new Error(`${name}: ${why}`);
  error.file = name;
  error.why = why;
  return error;
}

// The whole file, its bytes counted into the progress as they arrive. Rejects
// with a load_error for an answer other than 200, a dropped connection, 15 s
// without a byte, or a body shorter than the size index.html gives.
async function fetch_counted(name) {
  arrived[name] = 0;
  const chunks = [];
  let length = 0;
  // A connection dropped half-way may leave the body waiting for good
  // (WebKit): no byte for stall_ms ends the fetch.
  const stall_ms = 15000;
  const abort = new AbortController();
  let stalled = false;
  let watch = null;
  const rewatch = () => {
    clearTimeout(watch);
    watch = setTimeout(() => { stalled = true; abort.abort(); }, stall_ms);
  };
  try {
    rewatch();
    const response = await fetch(name, { signal: abort.signal });
    if (!response.ok) throw load_error(name, `HTTP ${response.status}`);
    const reader = response.body.getReader();
    for (;;) {
      rewatch();
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      arrived[name] = length;
      show_progress();
    }
  } catch (error) {
    throw error.file ? error : load_error(name, stalled ? 'nothing came for 15 s' : 'the connection failed');
  } finally {
    clearTimeout(watch);
  }
  if (file_sizes[name] && length < file_sizes[name]) {
    throw load_error(name, `${length} of its ${file_sizes[name]} bytes came`);
  }
  const whole = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.length;
  }
  return whole;
}

// The page in one file (prism-weather.html, for opening from disk, where
// nothing may be fetched) carries its files as base64 in script elements.
const packed_files = {};  // name -> base64
for (const element of document.querySelectorAll('script[type="application/x-demo-file"]')) {
  packed_files[element.dataset.name] = element.textContent;
  element.remove();
}
const one_file = Object.keys(packed_files).length > 0;

function base64_bytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The files not yet here, all at once (taken from the page in one file).
function fetch_missing() {
  if (one_file) {
    for (const name of wanted_files) {
      if (!packed_files[name]) return Promise.reject(load_error(name, 'it is not in this page'));
      files[name] = files[name] || base64_bytes(packed_files[name]);
      arrived[name] = files[name].length;
    }
    show_progress();
    return Promise.resolve();
  }
  return Promise.all(wanted_files.filter((name) => !files[name]).map(async (name) => {
    files[name] = await fetch_counted(name);
  }));
}

function script_url(bytes) {
  return URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
}

function run_script(bytes) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = script_url(bytes);
    script.onload = resolve;
    script.onerror = () => reject(new Error('a script could not be run'));
    document.body.appendChild(script);
  });
}

// The module's bytes: the one named by ?music, or the packed music.it.
function music_bytes() {
  if (music_name) return files[music_name];
  return Module.FS.readFile('music.it');
}

// ---- Size -----------------------------------------------------------------

let warm = null;  // the warm-up's state (size_choice.js) while the size is chosen

function set_size(width, height, choice) {
  if (demo_log.size && demo_log.size.width === width && demo_log.size.height === height) {
    demo_log.size.choice = choice;
    return;
  }
  if (demo_log.size) Module._web_set_size(width, height);
  demo_log.size = { choice, width, height };
}

function shown_now() {
  return shown_size(window.innerWidth, window.innerHeight, window.devicePixelRatio || 1);
}

// The size to open with; a warm-up starts at 640x480 where the shown size is
// larger.
function first_size() {
  const forced = requested_size(params.get('size'));
  if (forced) return { choice: 'forced', size: forced };
  if (capture) return { choice: 'forced', size: [640, 480] };
  const shown = shown_now();
  if (shown[0] <= 640) return { choice: 'shown', size: shown };
  warm = warm_up_start(shown);
  return { choice: 'measuring', size: warm.ladder[0] };
}

// Called at each animation frame drawn, with its time.
function judge_size(time) {
  if (!warm || warm.done) return;
  const { size, done } = warm_up_frame(warm, time);
  set_size(size[0], size[1], done || 'measuring');
}

// A new shown size starts a new warm-up, from 640x480 (not for a forced size).
window.addEventListener('resize', () => {
  if (!demo_log.size || demo_log.size.choice === 'forced') return;
  const shown = shown_now();
  if (shown[0] <= 640) {
    warm = null;
    set_size(shown[0], shown[1], 'shown');
    return;
  }
  warm = warm_up_start(shown);
  set_size(warm.ladder[0][0], warm.ladder[0][1], 'measuring');
});

// ---- Play -----------------------------------------------------------------

const play = {
  context: null,
  node: null,
  worklet_loaded: false,
  marks: [],        // marks[k] = the positions step k - 1 entered (order << 16 | row)
  start_frame: null,
  heard_seconds: -Infinity,  // the last context time heard_sample was given in this play
  next_tick: 1,
  entered_full_screen: false,
};

// Firefox's output timestamp is its currentTime and performance.now(), both
// set back by the output latency, so the time brought forward from it to now
// is currentTime. And the first time a page asks it for that latency while
// sound plays (getOutputTimestamp or outputLatency), Firefox asks the sound
// server holding its audio graph's lock, which the graph's audio callback
// needs before the server can answer: the page's main thread may then wait
// forever (with PulseAudio, one start in a few on a busy machine). There the
// heard clock is currentTime and the latency is never asked for.
const output_latency_asked = !/\bFirefox\//.test(navigator.userAgent);

// The music sample the listener hears now, or -1 before the first one;
// never less than the last one given (heard_clock.js).
function heard_sample() {
  if (play.start_frame === null) return -1;
  play.heard_seconds = heard_seconds({
    current_time: play.context.currentTime,
    stamp: output_latency_asked ? play.context.getOutputTimestamp() : null,
    now: performance.now(),
  }, play.heard_seconds);
  return Math.max(-1, play.heard_seconds * play.context.sampleRate - play.start_frame);
}

// Hands over the rows step k - 1 entered and runs tick k; false at the end.
function tick(k, rows) {
  for (const position of rows) Module._web_reach(position >>> 16, position & 0xffff);
  const scene = Module._web_scene();
  Module._web_tick();
  if (Module._web_scene() !== scene) demo_log.scenes.push([k, Module._web_scene()]);
  return !Module._web_ended();
}

function play_frame(time) {
  if (demo_log.state !== 'playing') return;
  const heard = heard_sample();
  while (play.next_tick * step_frames <= heard && play.marks[play.next_tick]) {
    const rows = play.marks[play.next_tick];
    play.next_tick += 1;
    if (!tick(play.next_tick - 1, rows)) {
      stop('end');
      return;
    }
  }
  Module._web_draw();
  if (demo_log.first_frame_ms === null) demo_log.first_frame_ms = Math.round(performance.now());
  demo_log.frames.push([Math.max(heard, 0) / rate, Module._web_scene(), ((play.next_tick - 1) * step_frames) / rate]);
  judge_size(time);
  requestAnimationFrame(play_frame);
}

function on_worklet_message(event) {
  const data = event.data;
  if (data.step) {
    play.marks[data.step] = data.rows;
    demo_log.marks.push([data.step, data.order, data.row]);
    for (const position of data.rows) demo_log.rows.push([data.step, position >>> 16, position & 0xffff]);
  } else if (data.start_frame !== undefined) {
    play.start_frame = data.start_frame;
  } else if (data.kept) {
    crypto.subtle.digest('SHA-256', data.kept.buffer).then((digest) => {
      demo_log.audio_hash = Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
    });
  } else if (data.error) {
    report_error('music: ' + data.error);
  }
}

// Called in the handler of a gesture (gesture true) or where sound may start
// without one. resume() comes first: asking for full screen consumes the
// user's activation in WebKit, and a resume() called after it never settles.
async function start(gesture) {
  const resumed = play.context.resume();
  if (warm) warm.last_time = null;  // a warm-up cut short by a stop goes on from this play's frames
  demo_log.state = 'starting';
  screen_box.hidden = true;
  if (gesture && document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().then(() => {
      play.entered_full_screen = true;
      // Landscape where the browser grants it (phones in full screen); refused elsewhere.
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    }, () => {});
  }
  document.documentElement.classList.add('playing');
  try {
    await resumed;
  } catch (error) {
    report_error('audio: ' + error);
    fail('The music could not be started.');
    return;
  }
  const music = music_bytes();
  play.marks = [];
  play.start_frame = null;
  play.heard_seconds = -Infinity;
  play.next_tick = 1;
  demo_log.frames = [];
  demo_log.marks = [];
  demo_log.rows = [];
  demo_log.scenes = [];
  play.node = new AudioWorkletNode(play.context, 'music-decoder', {
    numberOfInputs: 0,
    numberOfOutputs: 1,
    outputChannelCount: [2],
    processorOptions: {
      wasm: files['music_decoder.wasm'].slice().buffer,
      music: music.slice().buffer,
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
  document.documentElement.classList.remove('playing');
  play.node.port.postMessage('stop');
  play.node.disconnect();
  play.node = null;
  play.context.suspend();
  if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  play.entered_full_screen = false;
  show_screen(`<p>the end</p><p class="hint">${gesture_words} to play again</p>`);
}

function waiting() {
  return demo_log.state === 'waiting' || demo_log.state === 'stopped';
}

// WebKit's 'interrupted' audio (a phone call, another app taking the sound):
// the play stays where it is and a hint asks for a gesture, which resumes
// it; the browser may also resume it by itself.
function on_audio_state() {
  if (play.context.state === 'interrupted' && demo_log.state === 'playing') {
    demo_log.state = 'interrupted';
    show_screen(`<p class="hint">${gesture_words} to go on</p>`);
  } else if (play.context.state === 'running' && demo_log.state === 'interrupted') {
    demo_log.state = 'playing';
    screen_box.hidden = true;
    requestAnimationFrame(play_frame);
  }
}

function resume_interrupted() {
  play.context.resume().catch(() => {});
}

function ask_for_a_gesture() {
  if (demo_log.state !== 'loading') return;
  demo_log.state = 'waiting';
  show_screen(`<p class="hint">${gesture_words}</p>`);
}

// Starts without a gesture where the browser lets sound start (see the top).
function start_when_allowed() {
  const starts_alone = () => {
    if (demo_log.state === 'loading' || demo_log.state === 'waiting') start(false);
  };
  const policy = navigator.getAutoplayPolicy ? navigator.getAutoplayPolicy('audiocontext') : null;
  if (policy === 'allowed') {
    starts_alone();
    return;
  }
  if (policy !== null) {
    ask_for_a_gesture();
    return;
  }
  play.context.addEventListener('statechange', () => {
    if (play.context.state === 'running') starts_alone();
  });
  play.context.resume().then(() => {
    if (play.context.state === 'running') starts_alone();
  }, () => {});
  setTimeout(ask_for_a_gesture, 500);
}

async function set_up_play() {
  // Safari's audio session: 'playback' plays through the iPhone's silent
  // switch, which otherwise mutes Web Audio. Other browsers have none.
  if (navigator.audioSession) navigator.audioSession.type = 'playback';
  play.context = new AudioContext({ sampleRate: rate, latencyHint: 'playback' });
  try {
    // A data: URL in the page in one file: from file:// Chromium refuses a blob: worklet.
    await play.context.audioWorklet.addModule(one_file ?
      'data:text/javascript;base64,' + packed_files['music_worklet.js'] : script_url(files['music_worklet.js']));
  } catch (error) {
    report_error('audio: ' + error);
    fail('The music could not be started.');
    return;
  }
  // The stop keys stop a play and start none: on the play-again screen they
  // may still be held or pressed again after the stop.
  const stop_key = (event) => event.key === 'Escape' || event.key === 'q' || event.key === 'Q';
  document.addEventListener('keydown', (event) => {
    if (demo_log.state === 'playing') {
      if (stop_key(event)) stop('key');
    } else if (demo_log.state === 'interrupted') {
      resume_interrupted();
    } else if (waiting() && !event.repeat && !stop_key(event)) {
      start(true);
    }
  });
  screen_box.addEventListener('click', () => {
    if (demo_log.state === 'interrupted') resume_interrupted();
    else if (waiting()) start(true);
  });
  play.context.addEventListener('statechange', on_audio_state);
  // A tap stops the demo; its default is cancelled so that the click a
  // browser makes of it does not start it again on the play-again screen.
  document.addEventListener('touchstart', (event) => {
    if (demo_log.state !== 'playing') return;
    event.preventDefault();
    stop('tap');
  }, { passive: false });
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && play.entered_full_screen && demo_log.state === 'playing') {
      stop('full screen left');
    }
  });
  start_when_allowed();
}

// ---- Capture --------------------------------------------------------------

const shot = { next_frame: 0, ticks_run: 0, decoder: null };

// Decodes the next step and runs its tick; false at the timeline's end.
function capture_step() {
  const decoder = shot.decoder;
  decoder._music_decoder_step();
  shot.ticks_run += 1;
  const rows = [];
  for (let i = 0; i < decoder._music_decoder_rows_entered(); i++) {
    rows.push(decoder._music_decoder_row_entered(i) >>> 0);
  }
  return tick(shot.ticks_run, rows);
}

// Frame k (k never smaller than the last one asked for) as a PNG data URL,
// or null when the timeline ends before it.
function capture_frame(k) {
  for (let f = shot.next_frame; f <= k; f++) {
    const frame_time = f * frame_step;
    while ((shot.ticks_run + 1) * step_frames <= frame_time) {
      if (!capture_step()) return null;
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
      if (!capture_step()) return stills.length === offsets.length * 10 ? stills : null;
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

async function set_up_capture() {
  let decoder;
  try {
    await run_script(files['music_decoder.js']);
    decoder = await create_music_decoder({
      wasmBinary: files['music_decoder.wasm'], print: () => {}, printErr: () => {},
    });
  } catch (error) {
    report_error('music: ' + error);
    fail('The music could not be loaded.');
    return;
  }
  const music = music_bytes();
  const at = decoder._malloc(music.length);
  decoder.HEAPU8.set(music, at);
  const loaded = decoder._music_decoder_open(at, music.length);
  decoder._free(at);
  if (!loaded) {
    report_error('music: the module could not be loaded');
    fail('The music could not be loaded.');
    return;
  }
  shot.decoder = decoder;
  Module._web_reset();
  screen_box.hidden = true;
  window.demo_capture = { frame: capture_frame, stills: capture_stills, scene: () => Module._web_scene() };
  demo_log.state = 'capture';
}

// ---- A lost WebGL context ------------------------------------------------

// Browsers drop a page's WebGL context when memory is short, the GPU resets
// or the tab is parked. The music and the timeline go on (frames drawn
// meanwhile are lost); cancelling the loss's default lets the browser
// restore the context, and then web_restore builds what lived in it again,
// so that the next frame is the moment's.
canvas.addEventListener('webglcontextlost', (event) => {
  event.preventDefault();
  demo_log.context.push(['lost', Math.round(performance.now())]);
});
canvas.addEventListener('webglcontextrestored', () => {
  demo_log.context.push(['restored', Math.round(performance.now())]);
  if (!Module._web_restore(demo_log.size.width, demo_log.size.height)) {
    report_error('webgl: the context could not be made again');
    fail('This demo needs WebGL, which this browser does not offer.');
  }
});

// ---- Start-up -------------------------------------------------------------

function runtime_ready() {
  demo_log.ready_ms = Math.round(performance.now());
  const { choice, size } = first_size();
  if (!Module._web_open(capture ? 1 : 0, size[0], size[1])) {
    fail('This demo needs WebGL, which this browser does not offer.');
    return;
  }
  set_size(size[0], size[1], choice);
  demo_log.webgl = Module._web_webgl_version();
  if (capture) set_up_capture();
  else set_up_play();
}

const Module = {
  canvas,
  onRuntimeInitialized: runtime_ready,
  locateFile: (name) => name,
  getPreloadedPackage: () => files['demo.data'].buffer,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
window.Module = Module;  // emscripten's script picks it up by that name

// The progress shows, and the files are asked for, before the check for
// WebGL, whose probe context may take a second or two to make: the check
// waits until the screen has been drawn once.
(async function load() {
  show_progress();
  const fetched = fetch_missing();
  // A fetch may fail while the check below waits: handled here at once (no
  // unhandled rejection), reported by finish_loading.
  fetched.catch(() => {});
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const missing = missing_feature();
  if (missing) {
    fail(missing);
    return;
  }
  finish_loading(fetched);
})();

// Once every file is here, runs emscripten's script; a file that did not
// come leaves a sentence naming it and a click or a key fetches again what is
// missing (the files already here are kept).
async function finish_loading(fetched) {
  try {
    await fetched;
  } catch (error) {
    report_error('load: ' + error.message);
    demo_log.state = 'failed';
    show_screen(`<p>${error.file} did not arrive (${error.why}).</p>` +
      `<p class="hint">${gesture_words} to try again</p>`);
    const again = () => {
      screen_box.removeEventListener('click', again);
      document.removeEventListener('keydown', again);
      demo_log.state = 'loading';
      bar.hidden = false;
      show_progress();
      finish_loading(fetch_missing());
    };
    screen_box.addEventListener('click', again);
    document.addEventListener('keydown', again);
    return;
  }
  try {
    demo_log.loaded_ms = Math.round(performance.now());
    Module.wasmBinary = files['demo.wasm'];
    await run_script(files['demo.js']);
  } catch (error) {
    report_error('load: ' + error);
    fail('The demo could not be loaded.');
  }
}
})();
