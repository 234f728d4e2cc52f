#!/usr/bin/env bash
# Builds the web version into build-web/ and stages the page in build-web/site/:
#   the page, the program (doctor.js, doctor.wasm), its data file, the manifest and the offline
#   worker, each also gzip-compressed beside it for servers that send precompressed files.
# With GAME_WEB_TESTS=1 the unit tests are built for node as well. GAME_JOBS sets the parallel
# jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup-deps.sh --web
prefix="$(tools/web/build-deps.sh | tail -1)"
# emscripten's JS optimiser finds Debian's acorn only through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Libraries found under another prefix (an older cache key) stay in CMake's cache: start afresh.
cache_root="$(dirname "$(dirname "$prefix")")"
if [ -f build-web/CMakeCache.txt ] && grep -F "$cache_root/" build-web/CMakeCache.txt | grep -qvF "$prefix"; then
  rm -rf build-web/CMakeCache.txt build-web/CMakeFiles
fi
# GAME_WEB_TESTS=1 also builds the unit tests for node (tests/web/run-node-tests.sh runs them).
if [ "${GAME_WEB_TESTS:-0}" = "1" ]; then tests=ON; target=all; else tests=OFF; target=doctor; fi
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DGAME_WERROR=ON -DGAME_WEB_DEPS="$prefix" \
  -DGAME_WEB_TESTS="$tests" >/dev/null
cmake --build build-web -j"${GAME_JOBS:-$(nproc)}" --target "$target"
site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp web/* "$site/"
cp build-web/src/app/doctor.js build-web/src/app/doctor.wasm build-web/src/app/doctor.data "$site/"
cp build-web/src/app/raster_worker.js build-web/src/app/raster_worker.wasm "$site/"
# The offline worker's cache is named after the content, so a new build replaces it.
version="$(cat "$site"/doctor.* "$site"/index.html | sha256sum | cut -c1-12)"
sed -i "s/@VERSION@/$version/" "$site/sw.js"
for f in "$site"/*; do
  case "$f" in *.png) continue ;; esac
  gzip -9 -k -n "$f"
done
echo "web build ready in $site" >&2
