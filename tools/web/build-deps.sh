#!/usr/bin/env bash
# Builds the libraries of the web version for WebAssembly, once, from Debian's source packages of
# the same versions as the desktop build, into a cache folder outside the clone:
#   $GAME_WEB_CACHE (default ~/.cache/doctor-web)/<key>/prefix
# The key covers the compiler, the source versions, the flags and this script, so a change of any
# of them builds a new prefix; a prefix whose files no longer match its manifest is rebuilt.
# Prints the prefix on its last line of standard output.
set -euo pipefail
cd "$(dirname "$0")/../.."

cache="${GAME_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/doctor-web}"
jobs="${GAME_WEB_JOBS:-$(nproc)}"
# Source package <- the desktop build's -dev package, so both builds use the same versions.
sources=(libsdl2:libsdl2-dev libsdl2-image:libsdl2-image-dev libsdl2-mixer:libsdl2-mixer-dev
         libsdl2-ttf:libsdl2-ttf-dev freetype:libfreetype-dev box2d:libbox2d-dev pugixml:libpugixml-dev)

log() { echo "web deps: $*" >&2; }

versions=""
for s in "${sources[@]}"; do
  src="${s%%:*}" dev="${s#*:}"
  v="$(dpkg-query -W -f='${source:Version}' "$dev" 2>/dev/null || true)"
  [ -n "$v" ] || { log "$dev is not installed (run tools/setup-deps.sh --web)"; exit 1; }
  versions+="$src=$v "
done
gtest_version="$(dpkg-query -W -f='${Version}' libgtest-dev)"
emcc_version="$(emcc --version | head -1)"
key="$( { echo "$emcc_version"; echo "$versions"; echo "googletest=$gtest_version"; cat "$0"; } | sha256sum | cut -c1-16)"
root="$cache/$key"
prefix="$root/prefix"

# A finished prefix has a manifest of its files; anything missing or changed means rebuild.
if [ -f "$root/manifest.sha256" ] && (cd "$prefix" && sha256sum --quiet -c "$root/manifest.sha256") >/dev/null 2>&1; then
  echo "$prefix"
  exit 0
fi
[ -d "$root" ] && log "cache at $root is incomplete or damaged: rebuilding"
rm -rf "$root"
mkdir -p "$root/src" "$prefix"

# --- sources, through apt as Debian source packages, with a private list so the system's
# package lists stay untouched.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
system_sources=/etc/apt/sources.list.d/debian.sources
{
  if [ -f "$system_sources" ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' "$system_sources"
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /'
  fi
} > "$apt_dir/sources.list.tmp"
if [ -f "$system_sources" ]; then
  mkdir -p "$apt_dir/sources.d"
  mv "$apt_dir/sources.list.tmp" "$apt_dir/sources.d/src.sources"
  : > "$apt_dir/sources.list"
  parts="$apt_dir/sources.d"
else
  mv "$apt_dir/sources.list.tmp" "$apt_dir/sources.list"
  parts=/dev/null
fi
apt_opts=(-o "APT::Sandbox::User=$(id -un)" -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir" -o "Debug::NoLocking=1")
log "updating the source package lists"
apt-get "${apt_opts[@]}" -qq update
(
  cd "$root/src"
  for v in $versions; do
    log "fetching $v"
    apt-get "${apt_opts[@]}" -qq source "$v" >/dev/null
  done
)

dir_of() { find "$root/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

# One library: configure for wasm with emscripten's CMake wrapper, build, install into the prefix.
build() {
  local name="$1" src; shift
  if [ -d "$name" ]; then src="$name"; name="$(basename "$name")"; else src="$(dir_of "$name")"; fi
  [ -n "$src" ] || { log "no source tree for $name"; exit 1; }
  log "building $name"
  emcmake cmake -S "$src" -B "$root/build/$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    "$@" >"$root/build-$name.log" 2>&1 || { tail -30 "$root/build-$name.log" >&2; exit 1; }
  { cmake --build "$root/build/$name" -j"$jobs" && cmake --install "$root/build/$name"; } \
    >>"$root/build-$name.log" 2>&1 || { tail -30 "$root/build-$name.log" >&2; exit 1; }
}

build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
build libsdl2-ttf -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF
# PNG through stb_image and SVG through nanosvg: no libpng for the web.
build libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON
# With the stb backend PNG needs no libpng, but the installed package file still asks for one.
sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)/if(FALSE)/' \
  "$prefix/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
# The game's sounds are WAV files; its music goes to the browser as Ogg Vorbis, decoded by the
# decoder that comes inside the mixer's sources (no further library).
build libsdl2-mixer -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
build box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
build pugixml -DPUGIXML_BUILD_TESTS=OFF
# GoogleTest for the unit tests under node: Debian's own sources of the desktop's version.
build /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON

# nlohmann-json is headers only: Debian's own package, copied so the wasm build finds it in the prefix.
mkdir -p "$prefix/include" "$prefix/share/cmake"
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

(cd "$prefix" && find . -type f ! -name '*.log' -print0 | sort -z | xargs -0 sha256sum) > "$root/manifest.sha256"
# Only the installed prefix is kept: the sources and build folders are 100 MB more.
rm -rf "$root/build" "$root/src"
log "libraries ready in $prefix"
echo "$prefix"
