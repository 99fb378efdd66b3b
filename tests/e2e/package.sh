#!/usr/bin/env bash
# The Debian package: cpack of the build into a new folder, then
# - its files (dpkg-deb -c): exactly both programs (executable), the music,
#   the 25 images of data/imgz, the desktop entry, the icons, the two manual
#   pages, the copyright file and the changelog, all under /usr;
# - its fields (dpkg-deb -f): name, version, and dependencies found by
#   dpkg-shlibdeps from the programs (versioned, with the libraries the
#   programs link: libc, libstdc++, GLUT, GLU, EGL, X11, XRandR, libopenmpt,
#   SDL2, libpng), each a Debian package installed here;
# - the copyright file states the MIT (Expat) licence;
# - lintian reports no error (its warnings and notes are printed).
# Needs no display. Usage: package.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
build_dir=$(dirname "$demo")
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack --config CPackConfig.cmake -B "$work/out") >"$work/cpack.txt" 2>&1 ||
  fail "cpack: $(tail -5 "$work/cpack.txt")"
debs=("$work"/out/prism-weather_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no package made: $(tail -3 "$work/cpack.txt")"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# The files, directories left out.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | sort -k2 >"$work/listed.txt"
awk '{ print $2 }' "$work/listed.txt" >"$work/files.txt"
{
  echo ./usr/bin/prism-weather
  echo ./usr/bin/prism-weather-capture
  echo ./usr/share/applications/prism-weather.desktop
  echo ./usr/share/doc/prism-weather/changelog.gz
  echo ./usr/share/doc/prism-weather/copyright
  for size in 48 128 256; do echo "./usr/share/icons/hicolor/${size}x${size}/apps/prism-weather.png"; done
  echo ./usr/share/man/man1/prism-weather-capture.1.gz
  echo ./usr/share/man/man6/prism-weather.6.gz
  for image in "$source_dir"/data/imgz/*.png; do echo "./usr/share/prism-weather/imgz/$(basename "$image")"; done
  echo ./usr/share/prism-weather/music.it
} | sort >"$work/expected.txt"
diff "$work/expected.txt" "$work/files.txt" >"$work/diff.txt" ||
  fail "files differ from the expected list (< expected, > in the package): $(cat "$work/diff.txt")"
for program in prism-weather prism-weather-capture; do
  grep -q "^-rwxr-xr-x ./usr/bin/$program\$" "$work/listed.txt" || fail "$program is not an executable file"
done

# The fields.
[ "$(dpkg-deb -f "$deb" Package)" = prism-weather ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ -n "$(dpkg-deb -f "$deb" Version)" ] || fail "no version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libglut3.12 'libglu1-mesa | libglu1' libegl1 libx11-6 libxext6 libxrender1 libxrandr2 \
  libopenmpt0 libsdl2-2.0-0 libpng16-16; do
  grep -qF "$library" <<<"$depends" || fail "Depends lacks $library"
done
grep -qE '(^|, )libc6 \(>= [0-9.]+\)' <<<"$depends" || fail "libc6 without the version dpkg-shlibdeps gives"
# Each dependency (the first of alternatives) is a package installed here,
# as the libraries the build linked come from Debian.
mapfile -t names < <(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
dpkg-query -W "${names[@]}" >/dev/null 2>"$work/query.txt" || fail "not Debian packages: $(cat "$work/query.txt")"

# The licence.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/prism-weather/copyright >"$work/copyright" ||
  fail "cannot read the copyright file"
grep -q '^License: Expat$' "$work/copyright" && grep -q 'MIT' "$work/copyright" ||
  fail "the copyright file does not state the MIT (Expat) licence"

# Lintian: no error.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/deps installs it)"
lintian -I --pedantic "$deb" >"$work/lintian.txt" 2>/dev/null
echo "lintian:"
sed 's/^/  /' "$work/lintian.txt"
grep -q '^E:' "$work/lintian.txt" && fail "lintian reports errors"
echo "PASS: $(wc -l <"$work/files.txt") files, dependencies from dpkg-shlibdeps, MIT, no lintian error"
