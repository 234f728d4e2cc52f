#!/usr/bin/env bash
# Sets up (Debian packages, build into build/) and runs the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-deps.sh
# The same folder and configuration as the test command's gcc build (CMakePresets.json).
if [ -f build/CMakeCache.txt ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' build/CMakeCache.txt; then
  rm -rf build/CMakeCache.txt build/CMakeFiles
fi
cmake --preset gcc >/dev/null
# GAME_JOBS caps the parallel build jobs (the machine may be shared).
cmake --build build -j"${GAME_JOBS:-$(nproc)}" --target doctor
exec build/src/app/doctor "$@"
