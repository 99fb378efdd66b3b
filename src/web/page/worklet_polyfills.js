// The audio worklet's scope has neither performance, URL nor crypto, which
// emscripten's output reaches for at start-up; these stand in for them.
// Concatenated before the decoder's script into music_worklet.js.
if (typeof globalThis.performance === 'undefined') {
  globalThis.performance = { now: () => currentTime * 1000 };
}
if (typeof globalThis.URL === 'undefined') {
  globalThis.URL = function URL(href) { this.href = String(href); };
}
if (typeof globalThis.crypto === 'undefined') {
  globalThis.crypto = {
    getRandomValues(array) {
      for (let i = 0; i < array.length; i++) array[i] = Math.floor(Math.random() * 256);
      return array;
    },
  };
}
