#!/usr/bin/env bash
# Sets up (Debian packages, build into build/) and runs the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target doctor
exec build/src/app/doctor "$@"
