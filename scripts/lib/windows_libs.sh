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
# windows_libs_build   builds what the cache lacks; prints progress notes on
#                      stderr; sets WINDOWS_ZLIB, WINDOWS_PNG, WINDOWS_GLUT,
#                      WINDOWS_SDL2, WINDOWS_OPENMPT to the folders
# Needs: the deb-src line web_libs_sources adds, dpkg-dev, cmake, make,
# autotools-dev (config.sub), g++-mingw-w64-x86-64-posix.

WINDOWS_LIBS_CACHE=${WINDOWS_LIBS_CACHE:-$HOME/.cache/prism-weather-win}
windows_triple=x86_64-w64-mingw32
windows_toolchain=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src/windows" && pwd)/mingw64_toolchain.cmake
windows_cflags="-O2"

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
    $windows_triple-gcc-posix $windows_cflags -c "$src/$f.c" -o "$tmp/obj/$f.o" || return 1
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
    $windows_triple-gcc-posix $windows_cflags -I"$src" -I"$WINDOWS_ZLIB/include" -c "$src/$f.c" -o "$tmp/obj/$f.o" ||
      return 1
  done
  $windows_triple-ar rcs "$tmp/out/lib/libpng.a" "$tmp"/obj/*.o || return 1
  cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$tmp/out/include/"
}

# A CMake project of the sources, static, installed into $tmp/out.
windows_cmake_build() {
  local tmp=$1 src=$2
  shift 2
  cmake -S "$src" -B "$tmp/build" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$windows_cflags" -DCMAKE_CXX_FLAGS_RELEASE="$windows_cflags" \
    -DCMAKE_INSTALL_PREFIX="$tmp/out" "$@" >"$tmp/configure.log" 2>&1 &&
    cmake --build "$tmp/build" -j"$(nproc)" >"$tmp/make.log" 2>&1 &&
    cmake --install "$tmp/build" >"$tmp/install.log" 2>&1
}

windows_build_glut() {
  windows_cmake_build "$2" "$3" -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
    -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_GLES=OFF
}

windows_build_sdl2() {
  windows_cmake_build "$2" "$3" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

windows_build_openmpt() {
  local tmp=$2 src=$3
  cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$src/build-aux/" 2>/dev/null ||
    cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$src/"
  (
    cd "$src" &&
      PKG_CONFIG_LIBDIR="$WINDOWS_ZLIB/lib/pkgconfig" CFLAGS="$windows_cflags" CXXFLAGS="$windows_cflags" \
        CPPFLAGS="-I$WINDOWS_ZLIB/include" LDFLAGS="-L$WINDOWS_ZLIB/lib" \
        ZLIB_CFLAGS="-I$WINDOWS_ZLIB/include" ZLIB_LIBS="-L$WINDOWS_ZLIB/lib -lz" \
        CC=$windows_triple-gcc-posix CXX=$windows_triple-g++-posix \
        ./configure --host=$windows_triple --prefix="$tmp/out" \
        --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
        --disable-doxygen-doc --with-zlib --without-mpg123 --without-ogg --without-vorbis \
        --without-vorbisfile --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sdl2 \
        --without-sndfile --without-flac >"$tmp/configure.log" 2>&1 &&
      make -j"$(nproc)" >"$tmp/make.log" 2>&1 &&
      make install >"$tmp/install.log" 2>&1
  )
}

# windows_lib NAME SOURCE_PACKAGE BUILDER: the cached folder, built if missing.
# The newest version of the source that can be fetched is the one built.
windows_lib() {
  local name=$1 pkg=$2 builder=$3
  local version dir tmp src start
  local versions
  versions=$(windows_src_versions "$pkg")
  [ -n "$versions" ] || {
    echo "scripts/windows: no source version for $pkg (is there a deb-src line?)" >&2
    return 1
  }
  for version in $versions; do
    dir=$WINDOWS_LIBS_CACHE/$name-${version//[:~]/_}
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
  dir=$WINDOWS_LIBS_CACHE/$name-${version//[:~]/_}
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
  WINDOWS_GLUT=$(windows_lib freeglut freeglut windows_build_glut) || return 1
  WINDOWS_SDL2=$(windows_lib sdl2 libsdl2 windows_build_sdl2) || return 1
  WINDOWS_OPENMPT=$(windows_lib libopenmpt libopenmpt windows_build_openmpt) || return 1
  export WINDOWS_ZLIB WINDOWS_PNG WINDOWS_GLUT WINDOWS_SDL2 WINDOWS_OPENMPT
}
