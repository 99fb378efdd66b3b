# Sourced by scripts/web: builds zlib, libpng and libopenmpt for WebAssembly
# from Debian's own sources with emcc, once per source version and recipe,
# into a cache outside the clone (WEB_LIBS_CACHE, default
# ~/.cache/prism-weather-web), so that a fresh clone or a CI run reuses them.
# Each library lands in <cache>/<lib>-<version>-<recipe>/{include,lib}, where
# <recipe> is a short hash of the function that builds it, its arguments and
# emcc's version: a change of options builds anew instead of reusing a build
# made otherwise. A build that fails leaves nothing there (it is built in a
# scratch folder and moved in place at the end).
# Every library is built without debug information, which the page never
# uses (-O2 alone: with autoconf's default -g, libopenmpt's objects are eleven
# times larger, Load_it.o 1.2 MB against 108 kB). Of libopenmpt only the
# library is built;
# every format's loader stays, as the page's decoder asks libopenmpt to probe
# every format. libpng and zlib are built whole: png.c, which every use of
# libpng links, refers to the writing half (png_image_free), and the writing
# half to zlib's deflate.
#
# web_libs_sources   adds a deb-src line for the archive's suites when
#                    apt-cache showsrc knows none of the three source packages
#                    (and says so), then apt-get update
# A deb-src line may name a suite whose sources the mirror does not carry
# (a security suite, say): apt-cache showsrc lists its versions, apt-get
# source answers 404. Each library is therefore fetched at the newest listed
# version that apt-get source can fetch, tried from the newest down.
# web_libs_build     builds what the cache lacks; prints nothing but progress
#                    notes; sets WEB_ZLIB, WEB_PNG, WEB_OPENMPT to the folders
# Needs: emscripten, dpkg-dev (apt-get source), autotools-dev (config.sub).

WEB_LIBS_CACHE=${WEB_LIBS_CACHE:-$HOME/.cache/prism-weather-web}

web_libs_sources() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  local pkg
  for pkg in zlib libpng1.6 libopenmpt; do
    [ -n "$(web_src_versions "$pkg")" ] || break
    pkg=""
  done
  [ -z "$pkg" ] && return 0
  local list=/etc/apt/sources.list.d/web-build-src.sources
  echo "scripts/web: adding $list (deb-src for bookworm) so that apt-get source finds Debian's sources"
  $sudo tee "$list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  $sudo apt-get update -qq
}

# The source package's versions apt-cache showsrc lists, newest first, e.g.
# 1:1.2.13.dfsg-1+deb12u1 then 1:1.2.13.dfsg-1.
web_src_versions() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -Vru
}

# The newest listed version that apt-get source fetches (into a scratch
# folder, then removed), e.g. 1:1.2.13.dfsg-1; nothing when none can be.
# Says which versions it passed over.
web_src_version() {
  local pkg=$1 version scratch
  scratch=$(mktemp -d)
  for version in $(web_src_versions "$pkg"); do
    if (cd "$scratch" && apt-get source -qq --download-only "$pkg=$version" >/dev/null 2>&1); then
      rm -rf "$scratch"
      echo "$version"
      return 0
    fi
    echo "scripts/web: apt-get source cannot fetch $pkg $version; trying an older version" >&2
    rm -rf "${scratch:?}"/*
  done
  rm -rf "$scratch"
}

# Fetches source package $1 at version $2 into $3 (a fresh folder), prints the
# unpacked folder.
web_fetch_source() {
  local pkg=$1 version=$2 dir=$3
  mkdir -p "$dir"
  (cd "$dir" && apt-get source -qq "$pkg=$version" >/dev/null 2>&1) || {
    echo "scripts/web: apt-get source $pkg=$version failed" >&2
    return 1
  }
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

web_build_zlib() {
  local out=$1 tmp=$2 version=$3 src
  src=$(web_fetch_source zlib "$version" "$tmp") || return 1
  mkdir -p "$tmp/out/include" "$tmp/out/lib" "$tmp/obj"
  local f
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$src/$f.c" -o "$tmp/obj/$f.o" || return 1
  done
  emar rcs "$tmp/out/lib/libz.a" "$tmp"/obj/*.o || return 1
  cp "$src/zlib.h" "$src/zconf.h" "$tmp/out/include/"
  mv "$tmp/out" "$out"
}

web_build_png() {
  local out=$1 tmp=$2 version=$3 zlib=$4 src
  src=$(web_fetch_source libpng1.6 "$version" "$tmp") || return 1
  mkdir -p "$tmp/out/include" "$tmp/out/lib" "$tmp/obj"
  cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
  local f
  for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
    emcc -O2 -I"$src" -I"$zlib/include" -c "$src/$f.c" -o "$tmp/obj/$f.o" || return 1
  done
  emar rcs "$tmp/out/lib/libpng.a" "$tmp"/obj/*.o || return 1
  cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$tmp/out/include/"
  mv "$tmp/out" "$out"
}

web_build_openmpt() {
  local out=$1 tmp=$2 version=$3 src
  src=$(web_fetch_source libopenmpt "$version" "$tmp") || return 1
  cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$src/build-aux/" 2>/dev/null ||
    cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$src/"
  (
    cd "$src" &&
      CFLAGS=-O2 CXXFLAGS=-O2 emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$tmp/out" \
        --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
        --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
        --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
        --without-sndfile --without-flac >"$tmp/configure.log" 2>&1 &&
      emmake make -j"$(nproc)" >"$tmp/make.log" 2>&1 &&
      emmake make install >"$tmp/install.log" 2>&1
  ) || {
    echo "scripts/web: libopenmpt's build failed, logs in $tmp" >&2
    return 1
  }
  mv "$tmp/out" "$out"
}

# The recipe's key: a short hash of BUILDER's text, ARGS and emcc's version.
web_recipe() {
  local builder=$1
  shift
  [ -n "${web_emcc_version:-}" ] || web_emcc_version=$(emcc --version 2>/dev/null | head -n 1)
  { declare -f "$builder"; echo "$*"; echo "$web_emcc_version"; } | md5sum | cut -c1-8
}

# web_lib NAME SOURCE_PACKAGE BUILDER [ARGS]: the cached folder, built if
# missing. A cached build of a listed version and this recipe is used as it
# is; only when none is cached is the newest fetchable version looked for
# (one download of its sources) and built with BUILDER OUT SCRATCH VERSION
# [ARGS].
web_lib() {
  local name=$1 pkg=$2 builder=$3
  shift 3
  local version dir tmp recipe
  recipe=$(web_recipe "$builder" "$@")
  for version in $(web_src_versions "$pkg"); do
    dir=$WEB_LIBS_CACHE/$name-${version//[:~]/_}-$recipe
    [ -d "$dir" ] && { echo "$dir"; return 0; }
  done
  version=$(web_src_version "$pkg")
  [ -n "$version" ] || {
    echo "scripts/web: apt-get source can fetch no version of $pkg (apt-cache showsrc lists:" \
      "$(web_src_versions "$pkg" | tr '\n' ' '))" >&2
    return 1
  }
  dir=$WEB_LIBS_CACHE/$name-${version//[:~]/_}-$recipe
  if [ ! -d "$dir" ]; then
    echo "scripts/web: building $name $version for WebAssembly (once, cached in $dir)" >&2
    mkdir -p "$WEB_LIBS_CACHE"
    tmp=$(mktemp -d "$WEB_LIBS_CACHE/.build-$name.XXXXXX")
    if ! "$builder" "$dir" "$tmp" "$version" "$@"; then
      return 1
    fi
    rm -rf "$tmp"
  fi
  echo "$dir"
}

web_libs_build() {
  WEB_ZLIB=$(web_lib zlib zlib web_build_zlib) || return 1
  WEB_PNG=$(web_lib libpng libpng1.6 web_build_png "$WEB_ZLIB") || return 1
  WEB_OPENMPT=$(web_lib libopenmpt libopenmpt web_build_openmpt) || return 1
  export WEB_ZLIB WEB_PNG WEB_OPENMPT
}
