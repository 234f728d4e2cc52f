#!/usr/bin/env bash
# Sets up (Debian packages), builds with warnings as errors into build/ and runs every test,
# then builds again with clang under AddressSanitizer and UndefinedBehaviorSanitizer and runs them
# once more.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-deps.sh --dev
# GAME_JOBS caps the parallel build and test jobs (the machine may be shared).
jobs="${GAME_JOBS:-$(nproc)}"
# Each pass's wall time, listed at the end (where the time of a run goes).
times=""
timed() {
  local name="$1" start=$SECONDS
  shift
  "$@"
  times+="$(printf '%6d s  %s' $((SECONDS - start)) "$name")"$'\n'
}
# The three configurations are the presets of CMakePresets.json (Ninja). A folder configured
# earlier with another generator or compiler starts afresh: CMake keeps the first of each.
configure() {
  local preset="$1" dir="$2" compiler="$3"
  if [ -f "$dir/CMakeCache.txt" ] && { ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt" ||
    ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)\?$compiler\$" "$dir/CMakeCache.txt"; }; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake --preset "$preset" >/dev/null
}

# The tree follows .clang-format: a file that does not fails the run before anything is built.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
# Every include follows the layers that ARCHITECTURE.md draws (the build checks again before it
# compiles the modules; this fails sooner).
python3 tools/check-layers.py
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

timed "gcc: configure" configure gcc build g++
timed "gcc: build" cmake --build build -j"$jobs"
timed "gcc: tests" ctest --test-dir build --output-on-failure -j"$jobs"

# The build without advertising: what it changes is the ad script, so its test runs there (and
# must run, not skip).
timed "noads: configure" configure noads build/noads g++
timed "noads: build" cmake --build build/noads -j"$jobs" --target test_touch doctor
noads_out="$(build/noads/tests/test_touch --gtest_filter='AdsBuild.*' 2>&1)" || { echo "$noads_out"; exit 1; }
if ! grep -q '\[  PASSED  \] 1 test' <<<"$noads_out"; then
  echo "$noads_out"
  echo "the advertising-off test did not run in the build without advertising" >&2
  exit 1
fi

# The Debian package: built, unpacked into a temporary root, the game drawn from there, judged by
# AppStream's, the desktop entry's and Debian's own checks.
timed "package" packaging/check.sh build

if [ "${GAME_SKIP_SANITIZE:-0}" != "1" ]; then
  # The second compiler: the sanitizer build is the clang one, with warnings as errors too.
  san=build/sanitize
  timed "sanitize: configure" configure sanitize "$san" clang++
  # Only what its tests run: the benchmarks and the screenshot tools are built by the gcc pass.
  timed "sanitize: build" cmake --build "$san" -j"$jobs" --target game_tests
  # SDL unloads the GL and sound libraries it opened when it quits; what they keep in their own
  # globals then looks leaked. Keeping them loaded for the whole process lets the leak checker
  # see that memory as reachable.
  keep=""
  libdir="/usr/lib/$(gcc -print-multiarch)"
  for lib in libEGL_mesa.so.0 dri/swrast_dri.so libGLX_mesa.so.0 libasound.so.2; do
    [ -e "$libdir/$lib" ] && keep="${keep:+$keep:}$libdir/$lib"
  done
  timed "sanitize: tests" env LD_PRELOAD="$keep" \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$san" --output-on-failure -j"$jobs"
fi
# The web version: built with emscripten (its libraries once into a cache outside the clone) and
# tested in headless Chromium against the desktop build above.
if [ "${GAME_SKIP_WEB:-0}" != "1" ]; then
  timed "web: build" env GAME_WEB_TESTS=1 GAME_JOBS="$jobs" tools/web/build.sh
  # The release archive of that site, which the browser test unpacks and serves as a plain host would.
  timed "web: release" tools/web/release.sh
  # The unit tests again, compiled for wasm and run under node: the other C++ library.
  timed "web: node tests" env GAME_JOBS="$jobs" tests/web/run-node-tests.sh
  timed "web: browser tests" env GAME_DESKTOP_BINARY="$PWD/build/src/app/doctor" timeout 900 /usr/bin/python3 tests/web/test_web.py -v
fi
printf '%s' "$times"
printf '%6d s  all\n' "$SECONDS"
echo "All tests passed."
