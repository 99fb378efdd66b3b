# Sourced by scripts/windows: builds zlib, libpng, freeglut, SDL2 and
# libopenmpt as static libraries for x86-64 Windows (mingw-w64, posix threads)
# from Debian's own sources, once per source version, into a cache outside the
# clone (WINDOWS_LIBS_CACHE, default ~/.cache/prism-weather-win), so that a
# fresh clone or a CI run reuses them. Each library lands in
# <cache>/<lib>-<version>/{include,lib}; a build that fails leaves nothing
# there (it is built in a scratch folder, logs kept there, and moved in place
# at the end). The builds run at low priority (nice 10): libopenmpt alone takes
# minutes on two cores.
#
# Each library is built with only what the program links: SDL2 with its audio
# (and the threads, timers, atomics, CPU features and library loading that
# audio needs), its dynamic API turned off so that a static link takes only
# the functions called; libopenmpt as the library alone (no player, examples
# or tests, no archive or codec libraries: the program plays a plain .it).
# Every object is built with a section per function and datum, so that the
# program's link (--gc-sections) drops what nothing calls, and with the
# scratch folder's path mapped to "." so that no build path reaches the
# program. A library's folder is named by its source version and a short hash
# of its build options: changing the options builds it afresh beside the old.
#
# windows_libs_build   builds what the cache lacks; prints progress notes on
#                      stderr; sets WINDOWS_ZLIB, WINDOWS_PNG, WINDOWS_GLUT,
#                      WINDOWS_SDL2, WINDOWS_OPENMPT to the folders
# Needs: the deb-src line web_libs_sources adds, dpkg-dev, cmake, make,
# autotools-dev (config.sub), g++-mingw-w64-x86-64-posix.

WINDOWS_LIBS_CACHE=${WINDOWS_LIBS_CACHE:-$HOME/.cache/prism-weather-win}
windows_triple=x86_64-w64-mingw32
windows_toolchain=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src/windows" && pwd)/mingw64_toolchain.cmake
# The scratch folder's path is added per build (windows_lib_flags).
windows_cflags="-O2 -ffunction-sections -fdata-sections"

# The flags for a build in the scratch folder $1: no path of it in the objects.
windows_lib_flags() { echo "$windows_cflags -ffile-prefix-map=$1=."; }

# The versions apt knows for a source package, newest first.
windows_src_versions() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -Vr | uniq
}

# Fetches a source package into $3 (a fresh folder), prints the unpacked
# folder. $2 is the version; the mirror sometimes lacks the newest security
# upload of a package (404), so the caller tries the next one then.
windows_fetch_source() {
  local pkg=$1 version=$2 dir=$3
  mkdir -p "$dir"
  (cd "$dir" && apt-get source -qq "$pkg=$version" >"$dir/fetch.log" 2>&1) || return 1
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

windows_build_zlib() {
  local out=$1 tmp=$2 src=$3
  mkdir -p "$tmp/out/include" "$tmp/out/lib" "$tmp/obj"
  local f
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    # shellcheck disable=SC2046
    $windows_triple-gcc-posix $(windows_lib_flags "$tmp") -c "$src/$f.c" -o "$tmp/obj/$f.o" || return 1
  done
  $windows_triple-ar rcs "$tmp/out/lib/libz.a" "$tmp"/obj/*.o || return 1
  cp "$src/zlib.h" "$src/zconf.h" "$tmp/out/include/"
}

windows_build_png() {
  local out=$1 tmp=$2 src=$3
  mkdir -p "$tmp/out/include" "$tmp/out/lib" "$tmp/obj"
  cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
  local f
  for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
    # shellcheck disable=SC2046
    $windows_triple-gcc-posix $(windows_lib_flags "$tmp") -I"$src" -I"$WINDOWS_ZLIB/include" -c "$src/$f.c" -o "$tmp/obj/$f.o" ||
      return 1
  done
  $windows_triple-ar rcs "$tmp/out/lib/libpng.a" "$tmp"/obj/*.o || return 1
  cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$tmp/out/include/"
}

# A CMake project of the sources, static, installed into $tmp/out.
windows_cmake_build() {
  local tmp=$1 src=$2 flags
  shift 2
  flags=$(windows_lib_flags "$tmp")
  cmake -S "$src" -B "$tmp/build" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_CXX_FLAGS_RELEASE="$flags" \
    -DCMAKE_INSTALL_PREFIX="$tmp/out" "$@" >"$tmp/configure.log" 2>&1 &&
    cmake --build "$tmp/build" -j"$(nproc)" >"$tmp/make.log" 2>&1 &&
    cmake --install "$tmp/build" >"$tmp/install.log" 2>&1
}

windows_glut_options=(-DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_DEMOS=OFF
  -DFREEGLUT_GLES=OFF)
windows_build_glut() {
  windows_cmake_build "$2" "$3" "${windows_glut_options[@]}"
}

# SDL2's audio subsystem and what it stands on; every other subsystem, the
# render and video drivers, SDL2main and the disk-writer audio driver left
# out. WASAPI, DirectSound, winmm and the dummy driver (the fallback without a
# sound device) stay.
windows_sdl2_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
  -DSDL_VIDEO=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF
  -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_DISKAUDIO=OFF
  -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_RENDER_D3D=OFF -DSDL_XINPUT=OFF
  -DSDL_OFFSCREEN=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_CCACHE=OFF -DSDL_ASSERTIONS=release)
windows_build_sdl2() {
  # The dynamic API's table names every function of SDL, so a static link
  # would take them all; SDL asks for it to be turned off in this header.
  sed -i 's|^#define SDL_DYNAMIC_API 1$|#define SDL_DYNAMIC_API 0|' "$3/src/dynapi/SDL_dynapi.h" &&
    grep -q '^#define SDL_DYNAMIC_API 0$' "$3/src/dynapi/SDL_dynapi.h" &&
    windows_cmake_build "$2" "$3" "${windows_sdl2_options[@]}"
}

windows_openmpt_options=(--disable-shared --enable-static --disable-dependency-tracking --disable-openmpt123
  --disable-examples --disable-tests --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg
  --without-vorbis --without-vorbisfile --without-pulseaudio --without-portaudio --without-portaudiocpp
  --without-sdl2 --without-sndfile --without-flac)
windows_build_openmpt() {
  local tmp=$2 src=$3 flags
  flags=$(windows_lib_flags "$tmp")
  cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$src/build-aux/" 2>/dev/null ||
    cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$src/"
  (
    cd "$src" &&
      PKG_CONFIG_LIBDIR="$tmp/none" CFLAGS="$flags" CXXFLAGS="$flags" \
        CC=$windows_triple-gcc-posix CXX=$windows_triple-g++-posix \
        ./configure --host=$windows_triple --prefix="$tmp/out" "${windows_openmpt_options[@]}" \
        >"$tmp/configure.log" 2>&1 &&
      make -j"$(nproc)" >"$tmp/make.log" 2>&1 &&
      make install >"$tmp/install.log" 2>&1
  )
}

# A short hash of a library's build options (the words given), for its
# folder's name.
windows_options_key() { printf '%s\n' "$windows_cflags" "$@" | sha256sum | cut -c1-8; }

# windows_lib NAME SOURCE_PACKAGE BUILDER OPTION...: the cached folder, built
# if missing; the options are those the builder uses, for the folder's name.
# The newest version of the source that can be fetched is the one built.
windows_lib() {
  local name=$1 pkg=$2 builder=$3
  shift 3
  local version dir tmp src start key
  local versions
  key=$(windows_options_key "$@")
  versions=$(windows_src_versions "$pkg")
  [ -n "$versions" ] || {
    echo "scripts/windows: no source version for $pkg (is there a deb-src line?)" >&2
    return 1
  }
  for version in $versions; do
    dir=$WINDOWS_LIBS_CACHE/$name-${version//[:~]/_}-$key
    if [ -d "$dir" ]; then
      echo "$dir"
      return 0
    fi
  done
  mkdir -p "$WINDOWS_LIBS_CACHE"
  tmp=$(mktemp -d "$WINDOWS_LIBS_CACHE/.build-$name.XXXXXX")
  for version in $versions; do
    src=$(windows_fetch_source "$pkg" "$version" "$tmp/src") && break
    echo "scripts/windows: $pkg $version could not be fetched, trying an older one" >&2
    rm -rf "$tmp/src"
    src=""
  done
  [ -n "$src" ] || {
    echo "scripts/windows: no version of $pkg could be fetched" >&2
    return 1
  }
  dir=$WINDOWS_LIBS_CACHE/$name-${version//[:~]/_}-$key
  echo "scripts/windows: building $name $version for Windows (once, cached in $dir)" >&2
  start=$SECONDS
  if ! "$builder" "$dir" "$tmp" "$src"; then
    echo "scripts/windows: $name's build failed, logs in $tmp" >&2
    return 1
  fi
  mv "$tmp/out" "$dir"
  rm -rf "$tmp"
  echo "scripts/windows: $name built in $((SECONDS - start)) s" >&2
  echo "$dir"
}

windows_libs_build() {
  WINDOWS_ZLIB=$(windows_lib zlib zlib windows_build_zlib) || return 1
  WINDOWS_PNG=$(windows_lib libpng libpng1.6 windows_build_png) || return 1
  WINDOWS_GLUT=$(windows_lib freeglut freeglut windows_build_glut "${windows_glut_options[@]}") || return 1
  WINDOWS_SDL2=$(windows_lib sdl2 libsdl2 windows_build_sdl2 "${windows_sdl2_options[@]}" dynapi-off) || return 1
  WINDOWS_OPENMPT=$(windows_lib libopenmpt libopenmpt windows_build_openmpt "${windows_openmpt_options[@]}") ||
    return 1
  export WINDOWS_ZLIB WINDOWS_PNG WINDOWS_GLUT WINDOWS_SDL2 WINDOWS_OPENMPT
}
