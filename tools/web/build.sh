#!/usr/bin/env bash
# Builds the web version into build-web/ and stages the page in build-web/site/
# (tools/web/stage.py): the page, the program (doctor.js, doctor.wasm), its data packages, the
# manifest and the offline worker, each also gzip-compressed beside it for servers that send
# precompressed files. Two builds of one tree stage the same bytes.
# With GAME_WEB_TESTS=1 the unit tests are built for node as well; GAME_WEB_JOBS (else GAME_JOBS, else the
# number of cores) is how many compile jobs run at once.
set -euo pipefail
cd "$(dirname "$0")/../.."
# Building needs no browser: run-web.sh asks only for the build's packages (GAME_WEB_PACKAGES=build).
if [ "${GAME_WEB_PACKAGES:-}" = "build" ]; then tools/setup-deps.sh --web-build; else tools/setup-deps.sh --web; fi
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
cmake --build build-web -j"${GAME_WEB_JOBS:-${GAME_JOBS:-$(nproc)}}" --target "$target"
# The page's files and the program's, staged with the offline worker's file list and version.
python3 tools/web/stage.py build-web/src/app build-web/site >/dev/null
echo "web build ready in build-web/site" >&2
