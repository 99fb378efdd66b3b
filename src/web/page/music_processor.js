// The page's audio worklet: the music decoded by libopenmpt (our
// music_decoder, built for WebAssembly) in 20 ms steps of 882 samples at the
// context's 44100 Hz, played as it is decoded. Concatenated after the
// polyfills and the decoder's script into music_worklet.js.
//
// processorOptions: wasm (the decoder's WebAssembly bytes), music (the
// module's bytes), keep_frames (how many sample frames from the start to keep
// and post back, 0 for none).
// Messages to the page:
//   {step: k, order, row, rows}
//                            after step k - 1: the position the music has
//                            reached at sample 882 k (order, row) and the
//                            positions it entered during the step (rows,
//                            order << 16 | row, in play order; the last of
//                            them is that position), which tick k reads
//   {start_frame: f}         the context's frame at which sample 0 plays
//   {kept: Float32Array}     the first keep_frames frames, interleaved stereo
//   {error: text}            the decoder or the module could not be loaded
// From the page: 'stop' ends the processor.
// Until the decoder is ready the output is silent and nothing is posted.
class MusicProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.decoder = null;
    this.step = 0;
    this.samples = null;
    this.offset = 882;
    this.started = false;
    this.stopped = false;
    this.kept = o.keep_frames > 0 ? new Float32Array(o.keep_frames * 2) : null;
    this.kept_at = 0;
    this.port.onmessage = (event) => {
      if (event.data === 'stop') this.stopped = true;
    };
    create_music_decoder({ wasmBinary: o.wasm, print() {}, printErr() {} })
      .then((decoder) => {
        const bytes = new Uint8Array(o.music);
        const at = decoder._malloc(bytes.length);
        decoder.HEAPU8.set(bytes, at);
        const loaded = decoder._music_decoder_open(at, bytes.length);
        decoder._free(at);
        if (!loaded) {
          this.port.postMessage({ error: 'the music could not be loaded' });
          return;
        }
        this.decoder = decoder;
      })
      .catch((error) => this.port.postMessage({ error: String(error) }));
  }

  next_step() {
    const d = this.decoder;
    d._music_decoder_step();
    this.step += 1;
    // A fresh view each step: the heap may have grown.
    this.samples = new Float32Array(d.HEAPF32.buffer, d._music_decoder_samples(), 882 * 2);
    this.offset = 0;
    const rows = [];
    for (let i = 0; i < d._music_decoder_rows_entered(); i++) rows.push(d._music_decoder_row_entered(i) >>> 0);
    this.port.postMessage({ step: this.step, order: d._music_decoder_order(), row: d._music_decoder_row(), rows });
    if (this.kept && this.kept_at < this.kept.length) {
      const take = Math.min(this.samples.length, this.kept.length - this.kept_at);
      this.kept.set(this.samples.subarray(0, take), this.kept_at);
      this.kept_at += take;
      if (this.kept_at === this.kept.length) {
        this.port.postMessage({ kept: this.kept }, [this.kept.buffer]);
        this.kept = null;
      }
    }
  }

  process(inputs, outputs) {
    if (this.stopped) return false;
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    if (!this.decoder) return true;
    for (let i = 0; i < left.length; i++) {
      if (this.offset >= 882) this.next_step();
      if (!this.started) {
        this.started = true;
        this.port.postMessage({ start_frame: currentFrame + i });
      }
      left[i] = this.samples[2 * this.offset];
      right[i] = this.samples[2 * this.offset + 1];
      this.offset += 1;
    }
    return true;
  }
}

registerProcessor('music-decoder', MusicProcessor);
