#!/usr/bin/env bash
# Builds the web version (installing missing Debian packages, building its libraries once into a
# cache outside the clone) and serves it on 127.0.0.1; open the printed address in a browser.
# GAME_JOBS sets the build's parallel jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")"
GAME_JOBS="${GAME_JOBS:-$(nproc)}" tools/web/build.sh
exec python3 tools/web/serve.py --port "${GAME_WEB_PORT:-8080}" build-web/site
