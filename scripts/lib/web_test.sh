#!/usr/bin/env bash
# scripts/web test: the page's tests in headless Chromium, Firefox ESR and
# WebKitGTK's MiniBrowser (tests/web/*.test.js, node's test runner,
# puppeteer-core from tests/web/package-lock.json for the first two,
# WebKitWebDriver for the third). DEMO_WEB_BROWSERS names the browsers
# ("chromium firefox webkit" by default; any one alone on request).
# Builds the page
# (scripts/web build) and the native programs the tests compare with
# (demo-capture, web_native_decode, web_jumping_module, in build/), installs
# the npm packages when the lock file changed, starts what Firefox and
# WebKit need (an Xvfb display of 1280x1024 when DISPLAY is unset, a
# PulseAudio null sink: Firefox's audio context never starts without a sound
# server, WebKit's GStreamer plays through it; HOME in the sink's folder,
# where GStreamer writes its registry) and stops them at the end,
# runs the tests one file at a time and adds a "web" line to the tally
# (scripts/lib/tally.sh): printed here when no caller owns the tally, left to
# scripts/test otherwise. Arguments go to node --test (e.g.
# --test-name-pattern=capture). Status 0 only when every test passed. Logs
# and the tests' pictures go to build/web-test/.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
. scripts/lib/tally.sh
. scripts/lib/virtual_display.sh
. scripts/lib/pulse_null.sh
export DEMO_WEB_BROWSERS=${DEMO_WEB_BROWSERS:-chromium firefox webkit}
own_tally=0
tally_begin && own_tally=1

finish() {
  stop_pulse_null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  local status=$1 note=$2 passed=${3:-0} failed=${4:-0} skipped=${5:-0}
  tally_add web "$status" "$passed" "$failed" "$skipped" 0 "$note"
  if [ $own_tally = 1 ]; then
    tally_print || status=1
    rm -f "$DEMO_TALLY_FILE"
  fi
  exit "$status"
}

scripts/web build || finish 1 "scripts/web build failed"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build build -j"$(nproc)" --target demo-capture web_native_decode web_jumping_module >/dev/null ||
  finish 1 "the native programs did not build"
command -v node >/dev/null && command -v npm >/dev/null || finish 1 "node and npm are needed"
lock=tests/web/package-lock.json
stamp=tests/web/node_modules/.installed-lock
if ! cmp -s "$lock" "$stamp"; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) || finish 1 "npm ci failed in tests/web"
  cp "$lock" "$stamp"
fi

case " $DEMO_WEB_BROWSERS " in
  *" firefox "* | *" webkit "*)
    case " $DEMO_WEB_BROWSERS " in *" firefox "*)
      command -v firefox-esr >/dev/null || finish 1 "firefox-esr is not installed (scripts/deps)" ;;
    esac
    case " $DEMO_WEB_BROWSERS " in *" webkit "*)
      command -v WebKitWebDriver >/dev/null || finish 1 "WebKitWebDriver is not installed (scripts/deps)" ;;
    esac
    start_virtual_display 240 259 1280x1024 || finish 1 "no X display for Firefox and WebKit"
    why=$(pulse_null_usable) || finish 1 "no sound server for Firefox and WebKit: $why"
    start_pulse_null || finish 1 "PulseAudio did not start: $(tail -n 3 "$pulse_dir/log")"
    ;;
esac

out=build/web-test
mkdir -p "$out"
log=$out/node-test.log
export DEMO_WEB_OUT=$root/$out
node --test --test-concurrency=1 --test-reporter=tap "$@" tests/web/*.test.js 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
count() { sed -n "s/^# $1 \([0-9]*\)$/\1/p" "$log" | tail -1; }
passed=$(count pass) failed=$(count fail) skipped=$(count skipped)
finish "$status" "tests in $DEMO_WEB_BROWSERS" "${passed:-0}" "${failed:-0}" "${skipped:-0}"
