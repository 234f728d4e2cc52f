#!/usr/bin/env bash
# Runs the unit tests built for wasm (build-web, GAME_WEB_TESTS=ON) under node through CTest,
# without those listed in tests/web/node-excluded.txt. GAME_JOBS sets the parallel jobs (default: the
# number of cores).
set -euo pipefail
cd "$(dirname "$0")/../.."
exclude="$(grep -v '^#' tests/web/node-excluded.txt | grep -v '^$' | paste -sd'|')"
exec ctest --test-dir build-web --output-on-failure -j"${GAME_JOBS:-$(nproc)}" --timeout 600 -E "$exclude"
